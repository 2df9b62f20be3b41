// The cross-promotion catalogue's descriptor parser on arbitrary text: a catalogue whose app
// count matches its list, or nothing.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "game/promo/SelfCrossPromotionHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto d = jb::game::SelfCrossPromotionHandler::parseResponse(text);
    if (d && d->AppsCount != static_cast<std::int32_t>(d->Items.size())) std::abort();
    return 0;
}

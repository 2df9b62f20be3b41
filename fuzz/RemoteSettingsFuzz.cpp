// Remote settings on arbitrary text: refused with the values kept, or only 32-bit integers and
// booleans kept.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/services/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    jb::RemoteSettings r;
    if (!r.loadText(R"({"Kept": 1})", "seed")) std::abort();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!r.loadText(text, "fuzz") && (r.size() != 1 || r.getInt("Kept", 0) != 1)) std::abort();
    return 0;
}

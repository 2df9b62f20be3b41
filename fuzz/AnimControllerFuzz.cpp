// Animation controller text: parsed or refused with a message; never a fault.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/anim/AnimController.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto controller = jb::parseAnimController(json, "fuzz.json", error);
    if (controller == nullptr && error.empty()) std::abort();
    return 0;
}

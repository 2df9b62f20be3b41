// String tables: a malformed table is refused with an error and the previous table is kept.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    jb::Localization loc;
    if (!loc.loadText("English", R"({"Play": "Play"})", "base")) std::abort();
    const bool loaded = loc.loadText("English", json, "fuzz.json");
    if (!loaded && loc.keys("English") != std::vector<std::string>{"Play"}) std::abort();
    loc.loadText("Japanese", json, "fuzz.json");
    for (const std::string& key : loc.keys("English")) (void)loc.get(key);
    return 0;
}

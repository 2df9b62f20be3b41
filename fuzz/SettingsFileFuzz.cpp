// The settings file on arbitrary text: every entry kept is a valid key with a valid value, at
// most kMaxEntries of them, and a line is either applied or refused.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/services/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    jb::Settings settings;
    const int refused = settings.parseText(text, "fuzz.txt");
    if (refused < 0) std::abort();
    if (settings.entries().size() > jb::Settings::kMaxEntries) std::abort();
    for (const auto& [key, value] : settings.entries()) {
        if (!jb::Settings::checkKey(key).empty() || !jb::Settings::checkValue(value).empty())
            std::abort();
        if (settings.get(key) != value) std::abort();
    }
    // An empty text changes nothing and refuses nothing.
    if (settings.parseText("", "empty") != 0) std::abort();
    return 0;
}

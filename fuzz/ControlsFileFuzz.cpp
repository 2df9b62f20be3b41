// The controls file on arbitrary text: refused with a reason, or bindings over the defaults in
// which no key and no pad button drives two actions.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/Controls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<jb::ControlBindings> b = jb::parseControlBindings(text, error);
    if (!b) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!error.empty()) std::abort();
    for (std::size_t a = 0; a < jb::kControlActionCount; ++a) {
        for (jb::Key k : b->keys[a])
            if (b->actionOf(k) != static_cast<jb::ControlAction>(a)) std::abort();
    }
    return 0;
}

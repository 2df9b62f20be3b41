// Scene and template text: loading must fail cleanly (one message, nothing handed over) or
// succeed; never crash, leak or read out of bounds.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/serial/SceneFile.h"
#include "game/core/BuildList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready =
        (jb::log::setStderrEnabled(false), jb::game::registerGameComponents(), true);
    (void)ready;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    jb::Engine engine;
    jb::SceneContent out;
    std::string error;
    const bool loaded = jb::loadSceneJson(engine, json, out, error, "fuzz.json");
    if (!loaded && (error.empty() || !out.roots.empty())) std::abort();
    std::string templateError;
    auto object = jb::buildObjectFromJson(engine, json, templateError, "fuzz.json");
    if (object == nullptr && templateError.empty()) std::abort();
    return 0;
}

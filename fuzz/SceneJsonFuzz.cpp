// Scene and template text: loading must fail cleanly (one message, nothing handed over) or
// succeed; never crash, leak or read out of bounds.
//
// Speed is depth here: each input gets a fresh, empty engine (no services, no scene started),
// and inputs are held to kMaxInput bytes. Whole level files (up to 560 KB) ran at about 20
// inputs a second and taught the fuzzer little that their objects one by one do not; the seeds
// are the small scenes and templates and, in fuzz/seeds/scene_json, one object of each
// component type the content uses (a scene of its own each) and one trimmed level.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/serial/SceneFile.h"
#include "engine/serial/detail/JsonDoc.h"
#include "game/app/BuildList.h"

namespace {
constexpr std::size_t kMaxInput = std::size_t{16} << 10;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;  // kept out of the corpus
    static const bool ready =
        (jb::log::setStderrEnabled(false), jb::game::registerGameComponents(), true);
    (void)ready;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    jb::Engine engine;
    jb::SceneContent out;
    std::string error;
    const bool loaded = jb::loadSceneJson(engine, json, out, error, "fuzz.json");
    if (!loaded && (error.empty() || !out.roots.empty())) std::abort();
    // Both loaders read the text with the same code, so text that is not plain JSON goes
    // through that code once, with the scene loader: its faults cost a second parse, a scan
    // and the full parser's message, and the template builder would only repeat them.
    std::string text(json);
    jb::detail::JsonDocument probe;
    if (!jb::detail::parseJson(text, jb::kMaxJsonDepth, probe, jb::kMaxJsonValues)) return 0;
    std::string templateError;
    auto object = jb::buildObjectFromJson(engine, json, templateError, "fuzz.json");
    if (object == nullptr && templateError.empty()) std::abort();
    return 0;
}

// The headless script interpreter on arbitrary text.
//
// Each input runs on a fresh app (so that a crash reproduces from its input alone) whose content
// is the handful of small scenes in fuzz/content: loading a scene costs microseconds instead of
// the hundreds of milliseconds a whole level takes, so the fuzzer spends its time in the
// commands. Commands that advance time are held to a few frames.

#include <cstdint>
#include <sstream>
#include <string>

#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"
#include "game/app/GameApp.h"

namespace {

constexpr std::size_t kMaxInput = std::size_t{16} << 10;

jb::game::AppOptions appOptions() {
    jb::game::AppOptions o = jb::game::AppOptions::throwaway();
    o.contentDir = JB_FUZZ_CONTENT_DIR;
    // The default pools (4 MB, allocated and touched) cost more than the rest of the app under
    // the sanitizers; the fuzz scenes hold a few bodies, and past the pool Bullet uses the heap.
    o.physics.manifoldPoolSize = 16;
    o.physics.algorithmPoolSize = 16;
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;  // kept out of the corpus
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    std::ostringstream out;
    jb::game::GameApp app(appOptions());
    jb::headless::ScriptRunner runner(app, out);
    for (const char* name : {"frames", "seconds"}) {
        runner.addCommand(name, {std::string(name) + " N", "held to 3 frames for fuzzing", 1, 1,
                                 false, [&app](jb::headless::CommandContext&) {
                                     for (int i = 0; i < 3; ++i) app.engine().tick(1.0f / 60);
                                 }});
    }
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    runner.run(script, "fuzz.jbs");
    return 0;
}

// The headless script interpreter on arbitrary text, in one app that lives for the whole run.
// Commands that advance time are capped at a few frames so that an input costs milliseconds.

#include <cstdint>
#include <sstream>
#include <string>

#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"
#include "game/core/GameApp.h"

namespace {

struct Harness {
    Harness() : app(jb::game::AppOptions::throwaway()), runner(app, out) {
        for (const char* name : {"frames", "seconds"}) {
            runner.addCommand(name, {std::string(name) + " N", "capped for fuzzing", 1, 1, false,
                                     [this](jb::headless::CommandContext& ctx) {
                                         for (int i = 0; i < 3; ++i) app.engine().tick(1.0f / 60);
                                         (void)ctx;
                                     }});
        }
    }
    std::ostringstream out;
    jb::game::GameApp app;
    jb::headless::ScriptRunner runner;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    static Harness* harness = new Harness();  // lives until exit, as the runner's app does
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    harness->runner.run(script, "fuzz.jbs");
    harness->out.str({});
    return 0;
}

#include "app/headless/Headless.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"

namespace jb::headless {

void printScriptHelp(std::ostream& out) {
    game::AppOptions o;
    o.memoryStore = true;
    o.logToFile = false;
    log::setStderrEnabled(false);
    game::GameApp app(o);
    ScriptRunner runner(app, out);
    runner.printHelp(out);
    log::setStderrEnabled(true);
}

namespace {

int runDemo(game::GameApp& app, float seconds) {
    Engine& engine = app.engine();
    if (!app.start()) return 1;
    const float dt = 1.0f / 60.0f;
    const long frames = static_cast<long>(seconds / dt);
    int lastScene = -2;
    for (long f = 0; f <= frames; ++f) {
        if (f > 0) engine.tick(dt);
        if (f % 30 == 0 || engine.activeSceneIndex() != lastScene) {
            std::size_t objects = 0;
            engine.forEachObject([&](GameObject&) { ++objects; });
            std::printf("\rtime %6.2f s  scene %-10s  objects %5zu   ", engine.clock().time(),
                        engine.activeSceneName().c_str(), objects);
            std::fflush(stdout);
            lastScene = engine.activeSceneIndex();
        }
    }
    std::printf("\nDemo finished in scene %s\n", engine.activeSceneName().c_str());
    return 0;
}

}  // namespace

int runHeadless(const HeadlessOptions& options) {
    game::GameApp app(options.app);
    std::cerr << "Data directory: " << (app.dataDir().empty() ? "(memory only)" : app.dataDir())
              << "\nContent: " << app.contentDir() << "\n";
    if (options.script) {
        ScriptRunner runner(app, std::cout);
        if (*options.script == "-") return runner.run(std::cin, "stdin");
        std::ifstream in(*options.script);
        if (!in) {
            log::error("Cannot open script " + *options.script);
            return 2;
        }
        return runner.run(in, *options.script);
    }
    return runDemo(app, options.demoSeconds);
}

}  // namespace jb::headless

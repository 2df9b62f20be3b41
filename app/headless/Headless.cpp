#include "app/headless/Headless.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"
#include "game/bot/LevelBot.h"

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

// The bot plays one level from a fresh saved state and prints one updating progress line.
int runBot(game::GameApp& app, int level) {
    if (level < 0 || level > 20) {
        std::cerr << "--level must be 0 to 20\n";
        return 2;
    }
    game::bot::BotOptions bo;
    bo.level = level;
    bo.progress = &std::cout;
    const game::bot::BotResult r = game::bot::playLevel(app, bo);
    std::cout << game::bot::outcomeText(r.outcome) << "\n";
    return r.outcome == game::bot::Outcome::Won ? 0 : 1;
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
    if (options.bot) return runBot(app, options.level);
    return runDemo(app, options.demoSeconds);
}

}  // namespace jb::headless

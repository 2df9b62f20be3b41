/*
 * Runs the game without a window and turns the outcome into a process exit code. runHeadless()
 * builds the app and takes the first mode that is set: script, then bot, then demo, and otherwise
 * a plain level run. runBot() and runLevel() both hand the work to playLevel() and differ in the
 * options they set and in how they judge its result, while runDemo() ticks the engine itself. A
 * script run returns the runner's own code, or 2 when its input cannot be read.
 */
#include "app/headless/Headless.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/StartupBanner.h"
#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"
#include "game/bot/LevelBot.h"

namespace jb::headless {

// The command list exists only inside a ScriptRunner, which needs an app, so a throwaway one is
// built just to print it.
void printScriptHelp(std::ostream& out) {
    game::AppOptions o = game::AppOptions::throwaway();
    // Switched off before the app is built, so that log lines from its start do not mix with the
    // help text.
    log::setStderrEnabled(false);
    game::GameApp app(o);
    ScriptRunner runner(app, out);
    runner.printHelp(out);
    log::setStderrEnabled(true);
}

namespace {

int runDemo(game::GameApp& app, float seconds) {
    Engine& engine = app.engine();
    if (!app.start()) {
        std::cerr << "The first scene cannot be loaded (see the log)\n";
        return 1;
    }
    const float dt = 1.0f / 60.0f;
    // Rounded, because 1/60 is not exact as a float and cutting off could lose a frame; 30 s gives
    // 1800 frames.
    const long frames = std::lround(seconds / dt);
    int lastScene = -2;
    // Frame 0 only prints the starting state, so 1800 frames mean 1801 passes and 1800 ticks.
    for (long f = 0; f <= frames; ++f) {
        if (f > 0) engine.tick(dt);
        // Refreshes every 30 frames, half a second of game time, and also at once when the scene
        // changes.
        if (f % 30 == 0 || engine.activeSceneIndex() != lastScene) {
            std::size_t objects = 0;
            engine.forEachObject([&](GameObject&) { ++objects; });
            // The carriage return rewrites the same console line, and the trailing spaces cover
            // what a longer line left behind.
            std::printf("\rtime %6.2f s  scene %-10s  objects %5zu   ", engine.clock().time(),
                        engine.activeSceneName().c_str(), objects);
            // With no newline in the text, the line could otherwise sit in the output buffer.
            std::fflush(stdout);
            lastScene = engine.activeSceneIndex();
        }
    }
    std::printf("\nDemo finished in scene %s\n", engine.activeSceneName().c_str());
    return 0;
}

// The bot plays one level from a fresh saved state and prints one updating progress line.
int runBot(game::GameApp& app, const HeadlessOptions& options) {
    game::bot::BotOptions bo;
    bo.level = options.level;
    bo.creatureName = options.creature;
    // Set only when given, so that the bot's default limit stays in force otherwise.
    if (options.seconds) bo.timeLimit = *options.seconds;
    bo.progress = &std::cout;
    const game::bot::BotResult r = game::bot::playLevel(app, bo);
    std::cout << game::bot::outcomeText(r.outcome) << "\n";
    // Any outcome but a win exits with 1, running out of time included.
    return r.outcome == game::bot::Outcome::Won ? 0 : 1;
}

// The level as a player meets it: the objective panel is confirmed as a finger would, then the
// creature gets no input, so health drains, soldiers shoot and movers roam until the level ends
// or the time is up.
int runLevel(game::GameApp& app, const HeadlessOptions& options) {
    game::bot::BotOptions bo;
    bo.level = options.level;
    bo.creatureName = options.creature;
    bo.standStill = true;
    bo.timeLimit = options.seconds.value_or(kDefaultRunSeconds);
    bo.progress = &std::cout;
    const game::bot::BotResult r = game::bot::playLevel(app, bo);
    const std::string level = "Level " + std::to_string(options.level);
    // Two ways of not starting are told apart: here the scene did not load, and below it loaded
    // but confirmedAt stayed negative because the panel was never confirmed. Both exit with 1.
    if (r.outcome == game::bot::Outcome::NotStarted) {
        std::cerr << level << " could not be started: the gameplay scene did not load (see the "
                  << (log::filePath().empty() ? "errors above" : "log " + log::filePath()) << ")\n";
        return 1;
    }
    if (r.confirmedAt < 0) {
        std::cerr << level
                  << " could not be started: its objective panel did not come up with a button "
                     "to confirm\n";
        return 1;
    }
    char line[160];
    // snprintf cuts the text at the buffer's size, so a long outcome text cannot overrun it.
    std::snprintf(line, sizeof line, "%s after %.1f s of game time: %d targets left, health %.1f",
                  game::bot::outcomeText(r.outcome), static_cast<double>(r.gameTime), r.targetsLeft,
                  static_cast<double>(r.health));
    std::cout << line << "\n";
    // Unlike a bot run, a level that started counts as success even when it was lost, since nobody
    // was steering.
    return 0;
}

}  // namespace

int runHeadless(const HeadlessOptions& options) {
    // The console shows the run's own output (the progress line, script output); the log file
    // gets every line.
    log::setStderrLevel(options.verbose ? LogLevel::Info : LogLevel::Warning);
    game::GameApp app(options.app);
    // The banner goes to stderr, which leaves stdout to the run's own output.
    if (options.verbose) app::printStartupBanner(app, std::cerr, false);
    if (options.script) {
        ScriptRunner runner(app, std::cout);
        if (*options.script == "-") {
            struct stat st {};
            // A shell can redirect a folder into stdin and only the reads would then fail, so this
            // is checked before the script starts.
            if (fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode)) {
                log::error("Cannot read a script from stdin: it is a directory");
                return 2;
            }
            // A script that failed keeps its own code; the read error is looked at only after a
            // run that returned 0.
            const int rc = runner.run(std::cin, "stdin");
            // std::cin reads through stdio, which keeps a read error to itself.
            if (rc == 0 && std::ferror(stdin) != 0) {
                log::error("Reading the script from stdin failed");
                return 2;
            }
            return rc;
        }
        std::error_code ec;
        std::ifstream in;
        if (!std::filesystem::is_directory(*options.script, ec)) in.open(*options.script);
        if (!in) {
            log::error("Cannot open script " + *options.script);
            return 2;
        }
        return runner.run(in, *options.script);
    }
    if (options.bot) return runBot(app, options);
    if (options.demo) return runDemo(app, options.seconds.value_or(kDefaultRunSeconds));
    return runLevel(app, options);
}

}  // namespace jb::headless

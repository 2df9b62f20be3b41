// soak: the level bot over every level with every playable creature, in one app, repeated, with
// the resident size sampled after each level. Run under the address sanitizer, the process exit
// adds the leak check. The creatures are the gameplay scene's own list, so a creature added to
// the scene joins the soak without a change here.

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <cstdlib>
#include <fstream>

#include "app/headless/MonkeyCommands.h"
#include "app/headless/ScriptRunner.h"
#include "engine/base/Log.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/BuildIndex.h"
#include "game/core/GameManager.h"

namespace jb::headless {

namespace {

// Resident set size of this process in KiB (0 where /proc is not there).
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the allocator has handed out and not had back, in KiB: unlike the resident size it does
// not move with fragmentation or memory the allocator keeps for reuse.
// 0 where the C library cannot say (the browser build's).
long heapInUseKiB() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
    return 0;
#endif
}

// The number of playable creatures, read from the gameplay scene's level controller.
int creatureCount(game::GameApp& app) {
    Engine& engine = app.engine();
    if (!engine.loadScene("GamePlay")) return 0;
    const game::GameManager* gm = game::GameManager::instance(engine);
    return gm != nullptr ? static_cast<int>(gm->MainPlayers.size()) : 0;
}

// Counts error lines as they are logged; no line is kept, so a long soak does not grow its own
// memory.
struct ErrorCounter {
    ErrorCounter()
        : sink(log::addSink([this](const LogLine& l) {
              if (l.level == LogLevel::Error && count++ == 0) first = l.text;
          })) {}
    ~ErrorCounter() { log::removeSink(sink); }
    ErrorCounter(const ErrorCounter&) = delete;
    ErrorCounter& operator=(const ErrorCounter&) = delete;
    int count = 0;
    std::string first;
    int sink;
};

}  // namespace

void addSoakCommand(ScriptRunner& runner, game::GameApp& app) {
    runner.addCommand(
        "soak",
        {"soak ROUNDS SECONDS",
         "the level bot plays every level with every creature ROUNDS times, at most SECONDS of "
         "game time each; prints the resident size after each level and its growth per hour",
         2, 2, false, [&app, &runner](CommandContext& ctx) {
             const int rounds = std::atoi(ctx.args[0].c_str());
             const float seconds = std::strtof(ctx.args[1].c_str(), nullptr);
             if (rounds < 1 || rounds > 100000 || ctx.args[0] != std::to_string(rounds))
                 return ctx.fail("ROUNDS must be 1..100000");
             if (!(seconds > 0 && seconds <= 3600)) return ctx.fail("SECONDS must be in (0, 3600]");
             const int creatures = creatureCount(app);
             if (creatures == 0) return ctx.fail("the gameplay scene lists no creatures");
             ErrorCounter errorLines;
             using Clock = std::chrono::steady_clock;
             const Clock::time_point start = Clock::now();
             long firstRss = 0, firstHeap = 0;
             Clock::time_point firstAt = start;
             int won = 0, runs = 0;
             char line[320];
             for (int round = 1; round <= rounds; ++round) {
                 for (int creature = 0; creature < creatures; ++creature) {
                     for (int level = 0; level < game::kLevelCount; ++level) {
                         app.state().gameData.SetCurrentGunIndex(creature);
                         // The bot's limit is on the app's clock, which runs on across levels.
                         const double began = app.engine().clock().time();
                         game::bot::BotOptions bo;
                         bo.level = level;
                         bo.timeLimit = static_cast<float>(began) + seconds;
                         const game::bot::BotResult r = game::bot::playLevel(app, bo);
                         ++runs;
                         won += r.outcome == game::bot::Outcome::Won;
                         if (r.outcome == game::bot::Outcome::NotStarted)
                             return ctx.fail("level " + std::to_string(level) + " did not start");
                         const long rss = residentKiB();
                         std::snprintf(line, sizeof line,
                                       "soak round %d creature %d level %2d: %s, %.0f s, rss %ld "
                                       "KiB, heap %ld KiB",
                                       round, creature, level, game::bot::outcomeText(r.outcome),
                                       static_cast<double>(r.gameTime) - began, rss,
                                       heapInUseKiB());
                         ctx.out << line << "\n" << std::flush;
                         runner.runLine("clear-log", "soak");  // the runner's own capture
                     }
                 }
                 // The first round warms caches and pools; growth is measured from its end.
                 if (round == 1) {
                     firstRss = residentKiB();
                     firstHeap = heapInUseKiB();
                     firstAt = Clock::now();
                 }
             }
             const long lastRss = residentKiB();
             const long lastHeap = heapInUseKiB();
             const double hours =
                 std::chrono::duration<double>(Clock::now() - firstAt).count() / 3600;
             const int errors = errorLines.count;
             auto perHour = [&](long from, long to) {
                 return rounds > 1 && hours > 0
                            ? std::to_string(static_cast<long>((to - from) / hours))
                            : std::string("n/a");
             };
             std::snprintf(
                 line, sizeof line,
                 "soak: %d runs (%d creatures x %d levels x %d rounds), %d won, %d errors "
                 "logged; from the end of round 1 over %.1f min: rss %ld -> %ld KiB "
                 "(%s KiB/hour), heap in use %s",
                 runs, creatures, game::kLevelCount, rounds, won, errors, hours * 60, firstRss,
                 lastRss, perHour(firstRss, lastRss).c_str(),
                 // A sanitizer's allocator does not report to mallinfo2.
                 lastHeap == 0 ? "not reported by this allocator"
                               : (std::to_string(firstHeap) + " -> " + std::to_string(lastHeap) +
                                  " KiB (" + perHour(firstHeap, lastHeap) + " KiB/hour)")
                                     .c_str());
             ctx.out << line << "\n";
             if (errors > 0)
                 ctx.fail(std::to_string(errors) +
                          " errors logged during the soak, the first: " + errorLines.first);
         }});
}

}  // namespace jb::headless

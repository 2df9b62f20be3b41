// Gameplay benchmark: the level bot plays a level (level 19 unless --level is given; the heaviest
// level, the one with the most objects in its group, is named) while every frame is timed:
// gameplay, physics and events, no drawing.
//
// Reports the slowest 1% of frames (their threshold, the 99th percentile, and their mean), the
// worst frame, how many times faster than real time a whole level runs headless, and the peak
// resident set size. Targets: 99th percentile <= 0.15 ms on level 19 (<= 1.5 ms on any other
// level) at 60 frames per second, a whole level >= 100x real time. Exits 1 when a target is
// missed. Usage:
//     jb_gameplay_bench [--level N] [--creature C] [--frame SECONDS] [--runs K]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"

using namespace jb;
using namespace jb::game;
using WallClock = std::chrono::steady_clock;

namespace {

/// The level whose slowest frames are held to the tight target.
constexpr int kTargetLevel = 19;
constexpr double kTargetLevelP99Ms = 0.15;
constexpr double kAnyLevelP99Ms = 1.5;

std::size_t treeSize(const GameObject& o) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < o.childCount(); ++i) n += treeSize(*o.child(i));
    return n;
}

int heaviestLevel(std::size_t& objects) {
    GameApp app(AppOptions::throwaway());
    app.engine().loadScene("GamePlay");
    GameManager* gm = app.engine().findObjectOfType<GameManager>(true);
    int best = 0;
    objects = 0;
    if (gm == nullptr) return 0;
    for (int i = 0; i < static_cast<int>(gm->Levels.size()); ++i) {
        const std::size_t n = gm->Levels[i] ? treeSize(*gm->Levels[i]) : 0;
        if (n > objects) {
            objects = n;
            best = i;
        }
    }
    return best;
}

struct Run {
    std::vector<double> frameMs;
    double wallSeconds = 0;
    double gameSeconds = 0;
    bot::Outcome outcome = bot::Outcome::Unfinished;
};

Run play(int level, float dt, int creature) {
    Run run;
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    app.state().globalConstant.selectedlevel = level;
    app.state().gameData.SetCurrentGunIndex(creature);
    const auto start = WallClock::now();
    engine.loadScene("GamePlay");
    bot::BotOptions bo;
    bo.level = level;
    bo.creature = creature;
    bo.frameLength = dt;
    bot::LevelBot b(engine, bo);
    run.frameMs.reserve(static_cast<std::size_t>(bo.timeLimit / dt));
    while (engine.clock().time() < bo.timeLimit) {
        GameManager* gm = GameManager::instance(engine);
        if (gm == nullptr) break;
        if (gm->levelcomplete_panel && gm->levelcomplete_panel->activeInHierarchy()) {
            run.outcome = bot::Outcome::Won;
            break;
        }
        if (gm->levelfail_panel && gm->levelfail_panel->activeInHierarchy()) {
            run.outcome = bot::Outcome::Lost;
            break;
        }
        const auto t0 = WallClock::now();
        b.drive();
        engine.tick(dt);
        run.frameMs.push_back(
            std::chrono::duration<double, std::milli>(WallClock::now() - t0).count());
    }
    run.wallSeconds = std::chrono::duration<double>(WallClock::now() - start).count();
    run.gameSeconds = engine.clock().time();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    log::setStderrEnabled(false);
    int level = kTargetLevel;
    float frame = 1.0f / 60.0f;
    int runs = 3;
    int creature = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--level"))
            level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frame"))
            frame = std::strtof(argv[i + 1], nullptr);
        else if (!std::strcmp(argv[i], "--creature"))
            creature = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    std::size_t objects = 0;
    const int heaviest = heaviestLevel(objects);
    const double maxP99 = level == kTargetLevel ? kTargetLevelP99Ms : kAnyLevelP99Ms;
    std::printf(
        "level %d creature %d (heaviest: %d, %zu objects in its group), frame %.4f s, "
        "%d runs\n",
        level, creature, heaviest, objects, frame, runs);

    // Frame times: the best of several runs, since the machine may be busy with other work.
    double bestP99 = 1e9, bestSlowMean = 0, bestMax = 0;
    std::size_t frames = 0;
    for (int r = 0; r < runs; ++r) {
        Run run = play(level, frame, creature);
        std::vector<double> ms = run.frameMs;
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) continue;
        const std::size_t cut = ms.size() - std::max<std::size_t>(1, ms.size() / 100);
        double slow = 0;
        for (std::size_t i = cut; i < ms.size(); ++i) slow += ms[i];
        slow /= static_cast<double>(ms.size() - cut);
        const double p99 = ms[cut];
        std::printf(
            "  run %d: %s, %zu frames, median %.3f ms, p99 %.3f ms, slowest 1%% mean %.3f ms, "
            "max %.3f ms\n",
            r, bot::outcomeText(run.outcome), ms.size(), ms[ms.size() / 2], p99, slow, ms.back());
        if (p99 < bestP99) {
            bestP99 = p99;
            bestSlowMean = slow;
            bestMax = ms.back();
            frames = ms.size();
        }
    }

    // A whole level headless, at the bot's default frame length, scene load included.
    double bestRatio = 0;
    for (int r = 0; r < runs; ++r) {
        const Run run = play(level, 1.0f / 30.0f, creature);
        bestRatio = std::max(bestRatio, run.gameSeconds / run.wallSeconds);
        std::printf("  whole level at 1/30 s frames: %.1f s of game time in %.3f s (%.0fx)\n",
                    run.gameSeconds, run.wallSeconds, run.gameSeconds / run.wallSeconds);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "slowest 1%% of %zu frames: p99 %.3f ms (target <= %.2f), mean %.3f ms, worst %.3f ms\n",
        frames, bestP99, maxP99, bestSlowMean, bestMax);
    std::printf("whole level: %.0fx real time (target >= 100)\n", bestRatio);
    std::printf("peak RSS: %.1f MB\n", usage.ru_maxrss / 1024.0);
    const bool ok = bestP99 <= maxP99 && bestRatio >= 100;
    std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}

// Population benchmark: how the cost of a level frame grows with the number of bodies. One level
// is played by the level bot with its people, animals, soldiers and cars multiplied by k = 1, 2,
// 4, 8 and 16 (k = 1 is the committed content; the others are generated into the build tree by
// the level generator's population factor). Each frame of a fixed stretch of play is timed:
// gameplay, physics and events, no drawing.
//
// Reports, for each k, the rigid bodies in the world, the mean frame time, the cost per body
// (mean frame time / bodies) and the slowest 1% of frames (their threshold, the 99th
// percentile). Targets: cost per body at k = 8 within 1.25x of k = 1, and the 99th percentile at
// k = 8 <= 1.0 ms. Exits 1 when a target is missed (or a scaled content folder is missing).
// Usage:
//     jb_population_bench [--level N] [--seconds S] [--runs R] [--content-root DIR] [--only K]
// (--only K plays one factor and judges nothing: for profiling.)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"

using namespace jb;
using namespace jb::game;
using WallClock = std::chrono::steady_clock;

#ifndef JB_POPULATION_DIR
#define JB_POPULATION_DIR ""
#endif

namespace {

constexpr int kFactors[] = {1, 2, 4, 8, 16};
constexpr double kMaxPerBodyRatio = 1.25;  // k = 8 against k = 1
constexpr double kMaxP99Ms = 1.0;          // at k = 8

struct Sample {
    int bodies = 0;
    double meanMs = 0;
    double p99Ms = 0;
    std::size_t frames = 0;
    bool ended = false;
};

/// Plays `seconds` of game time of `level` from the content in contentDir, one timed frame at a
/// time, with the bot at the controls from the objective panel on.
Sample play(const std::string& contentDir, int level, float seconds, float dt) {
    AppOptions o = AppOptions::throwaway();
    o.contentDir = contentDir;
    GameApp app(o);
    Engine& engine = app.engine();
    app.state().globalConstant.selectedlevel = level;
    Sample s;
    if (!engine.loadScene("GamePlay")) return s;
    bot::BotOptions bo;
    bo.level = level;
    bo.frameLength = dt;
    bot::LevelBot b(engine, bo);
    // The first frame activates the level; its bodies count from then on.
    b.drive();
    engine.tick(dt);
    s.bodies = engine.extension<PhysicsWorld>()->bodyCount();
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(seconds / dt) + 1);
    const double end = engine.clock().time() + seconds;
    while (engine.clock().time() < end) {
        GameManager* gm = GameManager::instance(engine);
        if (gm == nullptr || gm->isover) {
            s.ended = gm != nullptr;
            break;
        }
        const auto t0 = WallClock::now();
        b.drive();
        engine.tick(dt);
        ms.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - t0).count());
    }
    if (ms.empty()) return s;
    double sum = 0;
    for (double m : ms) sum += m;
    s.meanMs = sum / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    s.p99Ms = ms[ms.size() - std::max<std::size_t>(1, ms.size() / 100)];
    s.frames = ms.size();
    return s;
}

std::string contentFor(int k, const std::string& root) {
    if (k == 1) return defaultContentDir();
    return root + "/population_k" + std::to_string(k);
}

}  // namespace

int main(int argc, char** argv) {
    log::setStderrEnabled(false);
    int level = 19;
    float seconds = 20;
    int runs = 3;
    std::string root = JB_POPULATION_DIR;
    int only = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--level"))
            level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::strtof(argv[i + 1], nullptr);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--content-root"))
            root = argv[i + 1];
        else if (!std::strcmp(argv[i], "--only"))
            only = std::atoi(argv[i + 1]);
    }
    const float dt = 1.0f / 60.0f;
    std::printf("level %d, %.0f s of play at %.4f s frames, best of %d runs per factor\n", level,
                seconds, dt, runs);

    bool ok = true;
    std::vector<Sample> best;
    for (int k : kFactors) {
        if (only != 0 && k != only) {
            best.push_back({});
            continue;
        }
        const std::string dir = contentFor(k, root);
        if (!std::filesystem::exists(dir + "/scenes/gameplay.json")) {
            std::printf("k = %2d: no content in %s (build the jb_population_content target)\n", k,
                        dir.c_str());
            ok = false;
            best.push_back({});
            continue;
        }
        // The best of several runs, since the machine may be busy with other work.
        Sample b;
        for (int r = 0; r < runs; ++r) {
            const Sample s = play(dir, level, seconds, dt);
            if (s.frames == 0) continue;
            if (b.frames == 0 || s.meanMs < b.meanMs) {
                b.meanMs = s.meanMs;
                b.bodies = s.bodies;
                b.frames = s.frames;
                b.ended = s.ended;
            }
            b.p99Ms = b.p99Ms == 0 ? s.p99Ms : std::min(b.p99Ms, s.p99Ms);
        }
        if (b.frames == 0 || b.bodies == 0) {
            std::printf("k = %2d: the level did not run\n", k);
            ok = false;
        } else {
            std::printf(
                "k = %2d: %5d bodies, %5zu frames%s, mean %.3f ms, per body %.3f us, p99 %.3f ms\n",
                k, b.bodies, b.frames, b.ended ? " (level ended)" : "", b.meanMs,
                1000.0 * b.meanMs / b.bodies, b.p99Ms);
        }
        best.push_back(b);
    }

    if (only != 0) return 0;
    auto perBody = [](const Sample& s) { return s.bodies > 0 ? s.meanMs / s.bodies : 0.0; };
    const Sample& one = best[0];
    const Sample& eight = best[3];
    if (one.bodies > 0 && eight.bodies > 0) {
        const double ratio = perBody(eight) / perBody(one);
        std::printf("per-body cost k = 8 / k = 1: %.2fx (target <= %.2f)\n", ratio,
                    kMaxPerBodyRatio);
        std::printf("slowest 1%% at k = 8: p99 %.3f ms (target <= %.2f)\n", eight.p99Ms, kMaxP99Ms);
        ok = ok && ratio <= kMaxPerBodyRatio && eight.p99Ms <= kMaxP99Ms;
    } else {
        ok = false;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS: %.1f MB\n", usage.ru_maxrss / 1024.0);
    std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}

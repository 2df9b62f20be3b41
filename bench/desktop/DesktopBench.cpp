// Frame time of the gameplay scene at levels 0 and 19 at 1280 x 720 for each graphics quality
// level, against an empty frame (one camera, nothing to draw) measured in the same run; and
// level 19 at quality 2 with its glTF models against the same frame drawn with the primitive
// parts the models stand in for (models off: the picture before the models); and level 19 at
// quality 2 in the thick of its effects (a fire attack, an explosion with its wreck smoke,
// blood and dust every 2/3 s in front of the camera) against the same level without them. A frame
// is the whole desktop frame: engine tick, render list, scene and UI drawing, presentation.
//
// Software rendering, as CI and the numbers in the notes use it:
//     xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/desktop/jb_desktop_bench
// The process is not kept to one CPU: the software rasteriser draws on threads of its own,
// which would otherwise share that CPU with the game and make the ratios say little. Each
// ratio with a budget fails the run (exit 1) when its median is over it.
//
// Before the frames it also runs the desktop app itself, several times: from spawn to the exit
// after the menu's first presented frame (`--scene Menu --frames 1`, so teardown is included:
// an upper bound of the first-frame time), against a bare SDL window's first frame
// (jb_bare_window: the same window and GL context, one cleared frame) spawned in the same
// rounds — under software GL the bare window alone takes 80-120 ms, so the target is a ratio:
// the menu's best within 2x the bare window's best; and 300 frames of level 19 at quality 2
// for the peak resident set size (the child's own VmHWM, read from /proc while it runs; worst
// run <= 250 MB). Either over its target fails the run too. --skip-process leaves them out.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/DesktopHost.h"
#include "bench/common/RatioMain.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldEffects.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Device.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/EffectsDirector.h"

extern char** environ;

namespace {

using namespace jb;

struct World {
    std::unique_ptr<game::GameApp> app;
    std::unique_ptr<desktop::DesktopHost> host;
    std::string current;
};

World& world() {
    static World w = [] {
        World x;
        game::AppOptions o = game::AppOptions::throwaway();
        o.windowed = true;
        x.app = std::make_unique<game::GameApp>(o);
        Engine& e = x.app->engine();
        e.addScene({"BenchEmpty", {}, [](Engine&, SceneContent& out, std::string&) {
                        auto cam = Engine::makeDetached("Camera");
                        cam->addComponent<Camera>();
                        out.roots.push_back(std::move(cam));
                        return true;
                    }});
        x.host = std::make_unique<desktop::DesktopHost>(e, x.app->contentDir());
        desktop::WindowDesc wd;
        wd.width = 1280;
        wd.height = 720;
        wd.hidden = true;
        wd.vsync = false;
        std::string error;
        if (!x.host->open(wd, error)) {
            std::fprintf(stderr,
                         "jb_desktop_bench: cannot open a window (%s); run it under xvfb-run\n",
                         error.c_str());
            std::exit(2);
        }
        return x;
    }();
    return w;
}

void enter(const char* scene, int level, int quality) {
    World& w = world();
    Engine& e = w.app->engine();
    if (Device* d = e.extension<Device>()) d->setQualityLevel(quality);
    const std::string key = std::string(scene) + "/" + std::to_string(level);
    if (w.current != key) {
        w.app->state().globalConstant.selectedlevel = level;
        e.loadScene(scene);
        w.current = key;
        // Past the scene's start-up and the camera's settling.
        for (int i = 0; i < 30; ++i) {
            w.host->pumpEvents();
            w.host->frame(1.0f / 60);
        }
    }
}

void runFrames(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        w.host->pumpEvents();
        w.host->frame(1.0f / 60);
    }
    const desktop::FrameStats& s = w.host->stats();
    state.counters["drawn"] = s.drawnRenderers;
    state.counters["calls"] = s.drawCalls;
}

void BM_EmptyFrame(benchmark::State& state) {
    enter("BenchEmpty", 0, 2);
    runFrames(state);
}

// One instantiation per level and quality: the ratio report keys medians by function name.
template <int Level, int Quality>
void BM_Level(benchmark::State& state) {
    enter("Gameplay", Level, Quality);
    world().host->setModelsEnabled(true);
    runFrames(state);
    state.counters["models"] = world().host->stats().modelsDrawn;
}

void BM_Level19PartsOnly(benchmark::State& state) {
    enter("Gameplay", 19, 2);
    world().host->setModelsEnabled(false);
    runFrames(state);
    world().host->setModelsEnabled(true);
}

void BM_Level19Effects(benchmark::State& state) {
    enter("Gameplay", 19, 2);
    World& w = world();
    Engine& e = w.app->engine();
    const Component* c = w.app->state().currentCreature.get();
    WorldEffects* fx = e.extension<WorldEffects>();
    if (c == nullptr || fx == nullptr) {
        state.SkipWithError("no creature or no effects");
        return;
    }
    GameObject& creature = c->gameObject();
    GameObject& wreck = e.createObject("BenchWreck");
    int frame = 0, most = 0;
    for (auto _ : state) {
        if (frame++ % 40 == 0) {
            const Vec3 at = creature.position(), ahead = creature.forward();
            game::playFx(e, game::Fx::FireCone, at + ahead * 3.0f + Vec3{0, 2.5f, 0}, ahead);
            game::playFx(e, game::Fx::Explosion, at + ahead * 14.0f);
            game::playFx(e, game::Fx::Blood, at + ahead * 6.0f, ahead);
            wreck.setPosition(at + ahead * 14.0f);
            game::smokeFrom(e, wreck);
            fx->spawn(EffectKind::Dust, at, -ahead, 1.2f);
        }
        w.host->pumpEvents();
        w.host->frame(1.0f / 60);
        most = std::max(most, w.host->stats().particles);
    }
    state.counters["particles"] = most;
    state.counters["marks"] = w.host->stats().decals;
    fx->clear();
    e.remove(wreck);
}

// Real time: the software rasteriser's threads make process CPU time meaningless here.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 19, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 19, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 19, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Level19PartsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Level19Effects)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr double kMenuFirstFrameRatio = 2;
constexpr double kPeakRssTargetMb = 250;
constexpr int kProcessRuns = 5;

struct ProcessRun {
    bool ok = false;
    double wallMs = 0;
    double peakRssMb = 0;
};

// VmHWM of a running process, in MB (0 when it cannot be read).
double peakRssOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Spawns the app with args (output discarded) and waits for it, reading its peak RSS every
// millisecond while it runs.
ProcessRun runApp(const std::string& app, const std::vector<std::string>& args) {
    ProcessRun run;
    std::vector<char*> argv{const_cast<char*>(app.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::printf("cannot start %s: %s\n", app.c_str(), std::strerror(rc));
        return run;
    }
    int status = 0;
    rusage usage{};
    while (true) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done != 0) return run;
        run.peakRssMb = std::max(run.peakRssMb, peakRssOf(pid));
        poll(nullptr, 0, 1);
    }
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) std::printf("%s exited with status %d\n", app.c_str(), status);
    return run;
}

// The app's own figures; false when one is over its target or a run failed.
bool processFigures(const std::string& app, const std::string& bareWindow) {
    const std::vector<std::string> common{"--hidden", "--mute", "--memory-store", "--no-vsync"};
    std::vector<std::string> menu{"--scene", "Menu", "--frames", "1"};
    std::vector<std::string> level{"--level", "19", "--quality", "2", "--frames", "300"};
    menu.insert(menu.end(), common.begin(), common.end());
    level.insert(level.end(), common.begin(), common.end());
    std::vector<double> firstFrame, bare, rss;
    bool ok = true;
    for (int i = 0; i < kProcessRuns; ++i) {
        const ProcessRun b = runApp(bareWindow, {});
        const ProcessRun m = runApp(app, menu);
        const ProcessRun l = runApp(app, level);
        ok = ok && b.ok && m.ok && l.ok;
        bare.push_back(b.wallMs);
        firstFrame.push_back(m.wallMs);
        rss.push_back(l.peakRssMb);
    }
    std::sort(firstFrame.begin(), firstFrame.end());
    std::sort(bare.begin(), bare.end());
    std::sort(rss.begin(), rss.end());
    const double bestFirst = firstFrame.front(), worstRss = rss.back();
    const double ratio = bare.front() > 0 ? bestFirst / bare.front() : 1e9;
    std::printf(
        "bare SDL window, spawn to exit after its first presented frame: best %.1f  median "
        "%.1f  worst %.1f ms\n",
        bare.front(), bare[bare.size() / 2], bare.back());
    std::printf(
        "menu, process spawn to exit after the first presented frame: best %.1f  median "
        "%.1f  worst %.1f ms; best / bare window's best %.2f (target <= %.0f)%s\n",
        bestFirst, firstFrame[firstFrame.size() / 2], firstFrame.back(), ratio,
        kMenuFirstFrameRatio, ratio > kMenuFirstFrameRatio ? " OVER TARGET" : "");
    std::printf(
        "level 19 at quality 2, 300 frames, peak RSS: best %.1f  median %.1f  worst %.1f "
        "MB (target: worst <= %.0f MB)%s\n",
        rss.front(), rss[rss.size() / 2], worstRss, kPeakRssTargetMb,
        worstRss > kPeakRssTargetMb ? " OVER TARGET" : "");
    return ok && ratio <= kMenuFirstFrameRatio && worstRss <= kPeakRssTargetMb;
}

}  // namespace

int main(int argc, char** argv) {
    bool process = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--skip-process") == 0)
            process = false;
        else
            args.push_back(argv[i]);
    }
    bool processOk = true;
#if defined(JB_APP_PATH) && defined(JB_BARE_WINDOW_PATH)
    if (process) processOk = processFigures(JB_APP_PATH, JB_BARE_WINDOW_PATH);
#else
    if (process) std::printf("no app to spawn: built without the desktop app\n");
#endif
    const int status =
        jb::bench::runRatioBenchmarks(static_cast<int>(args.size()), args.data(),
                                      {{"BM_Level<0, 0>", "BM_EmptyFrame", 0},
                                       {"BM_Level<0, 1>", "BM_EmptyFrame", 0},
                                       {"BM_Level<0, 2>", "BM_EmptyFrame", 0},
                                       {"BM_Level<19, 0>", "BM_EmptyFrame", 0},
                                       {"BM_Level<19, 1>", "BM_EmptyFrame", 0},
                                       {"BM_Level<19, 2>", "BM_EmptyFrame", 12},
                                       {"BM_Level<19, 2>", "BM_Level19PartsOnly", 1.3},
                                       {"BM_Level19Effects", "BM_Level<19, 2>", 0}},
                                      {.stayOnOneCpu = false});
    return processOk ? status : 1;
}

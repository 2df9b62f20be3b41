// Frame time of the gameplay scene at levels 0 and 19 at 1280 x 720 for each graphics quality
// level, against an empty frame (one camera, nothing to draw) measured in the same run. A frame
// is the whole desktop frame: engine tick, render list, scene and UI drawing, presentation.
//
// Software rendering, as CI and the numbers in the notes use it:
//     xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/desktop/jb_desktop_bench
// The process is not kept to one CPU: the software rasteriser draws on threads of its own,
// which would otherwise share that CPU with the game and make the ratios say little. Each
// ratio with a budget fails the run (exit 1) when its median is over it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "bench/common/RatioMain.h"
#include "engine/render/Camera.h"
#include "engine/services/Device.h"
#include "game/core/AppState.h"
#include "game/core/GameApp.h"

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
    runFrames(state);
}

// Real time: the software rasteriser's threads make process CPU time meaningless here.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 19, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 19, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Level, 19, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return jb::bench::runRatioBenchmarks(argc, argv,
                                         {{"BM_Level<0, 0>", "BM_EmptyFrame", 0},
                                          {"BM_Level<0, 1>", "BM_EmptyFrame", 0},
                                          {"BM_Level<0, 2>", "BM_EmptyFrame", 0},
                                          {"BM_Level<19, 0>", "BM_EmptyFrame", 0},
                                          {"BM_Level<19, 1>", "BM_EmptyFrame", 0},
                                          {"BM_Level<19, 2>", "BM_EmptyFrame", 12}},
                                         {.stayOnOneCpu = false});
}

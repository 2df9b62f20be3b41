// Frame dispatch of 10,000 behaviours (10% disabled, 1% created and 1% removed each frame),
// against a plain loop that calls the same functions on the same objects.
//
// Run: jb_core_bench --benchmark_filter=Dispatch --benchmark_repetitions=15
//      --benchmark_report_aggregates_only=true
// The figure that matters is the ratio of the medians (Engine / Plain), printed at the end.

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "bench/common/RatioMain.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace {

constexpr int kCount = 10000;
constexpr int kChurn = kCount / 100;

// A frame step with a little real work: it turns and moves its object, as a walker would.
class Mover : public jb::Behaviour {
public:
    float phase = 0;
    float value = 0;
    void onCreate() override { phase = 0.1f; }
    void onEnable() override { value += 1; }
    void onStart() override { value += 1; }
    void onFrame() override {
        phase += 0.016f;
        value = value * 0.99f + std::sin(phase);
        jb::GameObject& o = gameObject();
        o.setLocalPosition(o.localPosition() +
                           jb::Vec3(std::cos(phase), 0, std::sin(phase)) * 0.016f);
    }
    void onDisable() override { value -= 1; }
    void onDestroy() override { value = 0; }
};

// Both sides make and remove the same objects through the engine, so memory layout and churn
// are alike; they differ only in how frame steps are delivered.
struct World {
    jb::Engine engine;
    std::deque<jb::Ref<jb::GameObject>> live;
    int serial = 0;

    Mover& spawn() {
        jb::GameObject& o = engine.createObject("m");
        auto& m = o.addComponent<Mover>();
        if (serial++ % 10 == 0) m.setEnabled(false);
        live.push_back(o.ref());
        return m;
    }
};

void BM_DispatchEngine(benchmark::State& state) {
    jb::log::setStderrEnabled(false);
    World w;
    for (int i = 0; i < kCount; ++i) w.spawn();
    w.engine.tick(0.016f);
    for (auto _ : state) {
        for (int i = 0; i < kChurn; ++i) {
            w.engine.remove(*w.live.front());
            w.live.pop_front();
            w.spawn();
        }
        w.engine.tick(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DispatchEngine)->Unit(benchmark::kMicrosecond);

void BM_DispatchPlain(benchmark::State& state) {
    // The baseline delivers start and frame steps itself from a plain vector, and frees removed
    // objects with a bare removal flush instead of a frame.
    World w;
    std::deque<Mover*> running;  // same order as w.live; null for disabled ones
    auto track = [&](Mover& m) {
        if (m.enabled()) m.onStart();
        running.push_back(m.enabled() ? &m : nullptr);
    };
    for (int i = 0; i < kCount; ++i) track(w.spawn());
    for (auto _ : state) {
        for (int i = 0; i < kChurn; ++i) {
            w.engine.remove(*w.live.front());
            w.live.pop_front();
            running.pop_front();
            track(w.spawn());
        }
        w.engine.flushRemovals();
        for (Mover* m : running)
            if (m != nullptr) m->onFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DispatchPlain)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return jb::bench::runRatioBenchmarks(
        argc, argv,
        {{"BM_DispatchEngine", "BM_DispatchPlain", 1.1},
         {"BM_RoutineWaits", "BM_HeapWaits", 1.2},
         {"BM_WorldPoseCached", "BM_WorldPoseComposed", 0.15},
         {"BM_WorldPoseMovedCached", "BM_WorldPoseMovedComposed", 0.5}});
}

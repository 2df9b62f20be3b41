// World pose reads of 1,000 creature-like hierarchies (a root with eleven parts, up to four
// levels deep), cached against composing the parent chain on every read.
//
// Pairs (ratio of medians, cached / composed; targets in DispatchBench.cpp's main):
// - unchanged poses read every frame (scenery, resting props): a cached read is a load,
//   target <= 0.15;
// - every root moved each frame, then every part read (walkers): each part is recomputed once
//   from its parent's cache instead of along the whole chain, target <= 0.5.
//
// Run: jb_core_bench --benchmark_filter=WorldPose

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Engine.h"

namespace {

constexpr int kCreatures = 1000;

struct Herd {
    jb::Engine engine;
    std::vector<jb::GameObject*> roots;
    std::vector<jb::GameObject*> parts;  // every object, roots included

    Herd() {
        for (int i = 0; i < kCreatures; ++i) {
            jb::GameObject& root = engine.createObject("creature");
            const int column = i % 40, row = i / 40;
            root.setPosition(
                {static_cast<float>(column) * 3.0f, 0, static_cast<float>(row) * 3.0f});
            root.setEulerAngles({0, static_cast<float>(i * 7 % 360), 0});
            roots.push_back(&root);
            parts.push_back(&root);
            jb::GameObject& body = engine.createObject("body", &root);
            body.setLocalPosition({0, 1, 0});
            body.setLocalScale({1.2f, 0.8f, 2.0f});
            parts.push_back(&body);
            for (int leg = 0; leg < 4; ++leg) {
                jb::GameObject& upper = engine.createObject("leg", &body);
                upper.setLocalPosition({leg % 2 ? 0.4f : -0.4f, -0.3f, leg < 2 ? 0.6f : -0.6f});
                upper.setLocalEulerAngles({15.0f * static_cast<float>(leg), 0, 0});
                jb::GameObject& lower = engine.createObject("shin", &upper);
                lower.setLocalPosition({0, -0.4f, 0.1f});
                parts.push_back(&upper);
                parts.push_back(&lower);
            }
            jb::GameObject& head = engine.createObject("head", &body);
            head.setLocalPosition({0, 0.3f, 1.1f});
            jb::GameObject& jaw = engine.createObject("jaw", &head);
            jaw.setLocalEulerAngles({20, 0, 0});
            parts.push_back(&head);
            parts.push_back(&jaw);
        }
    }

    void moveRoots(int frame) {
        const float step = 0.01f * static_cast<float>(frame % 100);
        for (jb::GameObject* r : roots)
            r->setLocalPosition(r->localPosition() + jb::Vec3(step, 0, 0));
    }
};

// The world pose composed from the locals on every read: each getter walked the whole chain.
jb::Quat composedRotation(const jb::GameObject& o) {
    if (o.parent() == nullptr) return o.localRotation();
    return composedRotation(*o.parent()) * o.localRotation();
}
jb::Vec3 composedScale(const jb::GameObject& o) {
    if (o.parent() == nullptr) return o.localScale();
    return composedScale(*o.parent()) * o.localScale();
}
jb::Vec3 composedPosition(const jb::GameObject& o) {
    if (o.parent() == nullptr) return o.localPosition();
    const jb::GameObject& p = *o.parent();
    return composedPosition(p) + composedRotation(p) * (composedScale(p) * o.localPosition());
}

template <bool kMove, bool kCached>
void readPoses(benchmark::State& state) {
    Herd herd;
    int frame = 0;
    for (auto _ : state) {
        if (kMove) herd.moveRoots(frame++);
        jb::Vec3 sum(0);
        for (const jb::GameObject* o : herd.parts) {
            if (kCached) {
                sum += o->position() + o->rotation() * jb::kForward;
            } else {
                sum += composedPosition(*o) + composedRotation(*o) * jb::kForward;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(herd.parts.size()));
}

void BM_WorldPoseCached(benchmark::State& s) {
    readPoses<false, true>(s);
}
void BM_WorldPoseComposed(benchmark::State& s) {
    readPoses<false, false>(s);
}
void BM_WorldPoseMovedCached(benchmark::State& s) {
    readPoses<true, true>(s);
}
void BM_WorldPoseMovedComposed(benchmark::State& s) {
    readPoses<true, false>(s);
}
BENCHMARK(BM_WorldPoseCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldPoseComposed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldPoseMovedCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldPoseMovedComposed)->Unit(benchmark::kMicrosecond);

}  // namespace

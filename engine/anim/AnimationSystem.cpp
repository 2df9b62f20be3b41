/*
 * Steps the enabled animators at the end of each frame and folds their playback state into the
 * engine's state hash. Animators put themselves on the list when enabled and leave it when
 * disabled; the list holds handles that read as null once an animator is gone. Installation
 * creates the library before the system, then joins the frame loop and the state hash once per
 * engine.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/StateHash.h"

namespace jb {

void AnimationSystem::endFrame() {
    const Clock& clock = engine_.clock();
    const float dt = clock.deltaTime();
    const float udt = clock.unscaledDeltaTime();
    // Events may enable or disable animators; iterate a snapshot and skip the ones that stopped.
    const std::vector<Ref<Animator>> snapshot = animators_;
    // An animator enabled by an event during this loop is not in the snapshot, so its first update
    // comes next frame.
    for (const auto& r : snapshot) {
        Animator* a = r.get();
        if (a != nullptr && a->isActiveAndEnabled()) a->update(a->unscaledTime ? udt : dt);
    }
    std::erase_if(animators_, [](const Ref<Animator>& r) { return r.get() == nullptr; });
}

void AnimationSystem::add(Animator& a) {
    Ref<Animator> r(&a);
    // Enabling twice must not list an animator twice, or it would advance at double speed.
    if (std::find(animators_.begin(), animators_.end(), r) == animators_.end())
        animators_.push_back(r);
}

void AnimationSystem::remove(Animator& a) {
    Ref<Animator> r(&a);
    std::erase(animators_, r);
}

std::size_t AnimationSystem::animatorCount() const {
    return static_cast<std::size_t>(
        std::count_if(animators_.begin(), animators_.end(),
                      [](const Ref<Animator>& r) { return r.get() != nullptr; }));
}

void AnimationSystem::hashState(std::uint64_t& h) const {
    // Each step depends on the previous hash, so the order of animators and layers affects the
    // result.
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (const auto& r : animators_) {
        const Animator* a = r.get();
        if (a == nullptr) continue;
        for (int l = 0; l < a->layerCount(); ++l) {
            const AnimPose p = a->pose(l);
            mix(hash::ofString(p.state));
            mix(hash::ofString(p.nextState));
            // Time is hashed in whole millionths of the clip length: 0.25 becomes 250000, and
            // smaller differences vanish.
            mix(static_cast<std::uint64_t>(static_cast<double>(p.normalizedTime) * 1e6));
        }
    }
}

AnimationSystem& installAnimation(Engine& engine) {
    if (AnimationSystem* s = engine.extension<AnimationSystem>()) return *s;
    if (engine.extension<AnimControllerLibrary>() == nullptr)
        engine.emplaceExtension<AnimControllerLibrary>();
    AnimationSystem& s = engine.emplaceExtension<AnimationSystem>(engine);
    if (!engine.inFrame()) {
        engine.addSystem(&s);
    } else {
        // The frame loop is walking its system list; join it from the delayed-call phase,
        // which walks none.
        log::warning(
            "Animation installed during a frame; it runs from the next frame on."
            " Call installAnimation at start-up.");
        engine.scheduler().schedule(
            RefBase{}, "installAnimation", 0, [&engine, &s] { engine.addSystem(&s); },
            ClockKind::Unscaled);
    }
    // The early return above keeps this registration single; a second hasher would mix the same
    // state in twice.
    engine.addStateHasher([&s](std::uint64_t& h) { s.hashState(h); });
    return s;
}

AnimControllerLibrary& animControllerLibrary(Engine& engine) {
    installAnimation(engine);
    return *engine.extension<AnimControllerLibrary>();
}

void registerAnimComponents() {
    registerComponent<Animator>();
}

}  // namespace jb

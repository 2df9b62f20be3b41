#pragma once
// EffectsDirector: the look of what happens in a level, as world effects (engine/render/
// WorldEffects.h). Game code asks for event effects with playFx (the fire attack's cone, blood
// when a creature seizes or kills, an explosion when something blows up, sparks when a strike
// hits a prop) and for smoke from a wreck with smokeFrom; the director itself watches for
// dust under the creature's running feet, a splash when the creature enters water, and a
// splash when a person, animal or vehicle crosses into a water block.
//
// It only listens, as the soundscape does: it reads positions, tags, animator flags and
// colliders' sizes, never writes to a scene object, adds no component and never draws from
// the simulation's random source (the effects have their own), so a run is the same with or
// without it. Only windowed runs install it; without it playFx and smokeFrom do nothing, and
// headless runs hold no effect at all.

#include <cstdint>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"
#include "game/core/CreatureStride.h"

namespace jb {
class WorldEffects;
}

namespace jb::game {

/// Event effects game code asks for.
enum class Fx {
    /// The fire attack: a cone of flame from the fire point along `direction`, and a scorch
    /// mark on the ground ahead.
    FireCone,
    /// A spray of blood from a person or animal standing at `at` and a splat under it.
    Blood,
    /// Something blowing up at `at` (on the ground): flash, fireball, debris, smoke column
    /// and a scorch mark.
    Explosion,
    /// A strike hitting a prop at `at`.
    Sparks,
    /// Something entering water at `at`.
    Splash,
};

/// Shows an event effect (nothing when no director is installed).
void playFx(Engine& engine, Fx fx, const Vec3& at, const Vec3& direction = {0, 1, 0});
/// Smoke rising from a wreck while it lies there (nothing when no director is installed).
void smokeFrom(Engine& engine, GameObject& wreck);

class EffectsDirector final : public System {
public:
    /// Seconds a scorch mark lies on the ground.
    static constexpr float kScorchSeconds = 30;
    /// Seconds a blood mark lies on the ground.
    static constexpr float kBloodSeconds = 18;
    /// Seconds a wreck smokes at most.
    static constexpr float kWreckSmokeSeconds = 12;

    /// Adds the director (and the world effects) unless it is there.
    static EffectsDirector& install(Engine& engine);
    EffectsDirector(Engine& engine, WorldEffects& effects);
    ~EffectsDirector() override;
    EffectsDirector(const EffectsDirector&) = delete;
    EffectsDirector& operator=(const EffectsDirector&) = delete;

    void play(Fx fx, const Vec3& at, const Vec3& direction);
    void smokeFrom(GameObject& wreck);

    void endFrame() override;
    void beforeSceneUnload() override;

    /// Dust puffs and splashes made by the watching (for diagnostics and tests).
    std::uint64_t dustPuffs() const { return dustPuffs_; }
    std::uint64_t splashes() const { return splashes_; }

private:
    struct WaterBlock {
        Vec2 min{0}, max{0};
        float surface = 0;
    };
    struct Mover {
        Ref<GameObject> object;
        bool inWater = false;
    };

    void watchCreature(float dt);
    void rescan();
    void watchMovers();
    const WaterBlock* waterAt(const Vec3& p) const;
    /// Height of the ground under the followed creature (0 without one).
    float groundHeight() const;

    Engine& engine_;
    WorldEffects& effects_;
    // The followed creature.
    CreatureStride stride_;
    float stepPhase_ = 0;
    int foot_ = 0;
    // Water blocks and the people, animals and vehicles that may cross into them.
    std::vector<WaterBlock> water_;
    std::vector<Mover> movers_;
    float rescanIn_ = 0;
    std::uint64_t dustPuffs_ = 0;
    std::uint64_t splashes_ = 0;
};

}  // namespace jb::game

/*
 * Turns game events and watched movement into world effects. Requests arrive through the free
 * functions, which look up the installed director and do nothing without one. At the end of each
 * unpaused frame the director follows the creature for dust and splashes, refreshes its lists of
 * water blocks and movers when the scan timer runs out, then compares each active mover with the
 * water. A splash needs a change from dry to wet, so the remembered water flags must survive every
 * rescan and be dropped with the scene.
 */
#include "game/core/EffectsDirector.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/WorldEffects.h"
#include "engine/scene/GameObject.h"
#include "game/core/AppState.h"
#include "game/core/Soundscape.h"

namespace jb::game {

namespace {

// Seconds between scene scans; an object that appears in between is watched from the next scan on.
constexpr float kRescanSeconds = 1.0f;
/// Size of the dust puff under each footfall of a run.
constexpr float kDustStrength = 1.2f;
/// How high a person's blood sprays from where they stand.
constexpr float kTorsoHeight = 1.1f;
/// How far ahead of the fire point the scorch lies, and its size.
constexpr float kScorchAhead = 5.5f, kScorchSize = 5.0f;
constexpr float kBloodMarkSize = 1.6f, kBlastMarkSize = 5.0f;
/// Tags of what makes a splash on crossing into water.
constexpr std::string_view kMoverTags[] = {"Human1", "Animal", "ArmyMan", "TrafficCar",
                                           "Truck",  "Gari",   "Boat",    "SwimingMan"};

bool isMover(const GameObject& o) {
    for (std::string_view t : kMoverTags)
        if (o.compareTag(t)) return true;
    return false;
}

}  // namespace

void playFx(Engine& engine, Fx fx, const Vec3& at, const Vec3& direction) {
    if (EffectsDirector* d = engine.extension<EffectsDirector>()) d->play(fx, at, direction);
}

void smokeFrom(Engine& engine, GameObject& wreck) {
    if (EffectsDirector* d = engine.extension<EffectsDirector>()) d->smokeFrom(wreck);
}

// Safe to call repeatedly: a second call returns the director already there. The world effects
// come first because the director holds a reference to them.
EffectsDirector& EffectsDirector::install(Engine& engine) {
    if (EffectsDirector* d = engine.extension<EffectsDirector>()) return *d;
    WorldEffects& fx = WorldEffects::install(engine);
    return engine.emplaceExtension<EffectsDirector>(engine, fx);
}

EffectsDirector::EffectsDirector(Engine& engine, WorldEffects& effects)
    : engine_(engine), effects_(effects) {
    engine_.addSystem(this);
}

EffectsDirector::~EffectsDirector() {
    engine_.removeSystem(this);
}

// Takes the followed creature's own height as the ground, with no ray cast.
float EffectsDirector::groundHeight() const {
    const GameObject* c = stride_.followed();
    return c != nullptr ? c->position().y : 0.0f;
}

void EffectsDirector::play(Fx fx, const Vec3& at, const Vec3& direction) {
    switch (fx) {
        case Fx::FireCone: {
            effects_.spawn(EffectKind::FireCone, at, direction);
            Vec3 flat{direction.x, 0, direction.z};
            // A nearly vertical direction has no usable heading, and normalizing it would divide
            // by about zero; the mark then lies straight below the fire point. Otherwise, from (0,
            // 2, 0) along (0, -0.6, 0.8), the heading is (0, 0, 1) and the mark lies at z 5.5 on
            // the ground.
            flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : Vec3(0);
            const Vec3 mark = at + flat * kScorchAhead;
            effects_.addDecal(DecalKind::Scorch, {mark.x, groundHeight(), mark.z}, kScorchSize,
                              kScorchSeconds);
            break;
        }
        case Fx::Blood:
            // Callers pass the spot where the victim stands: the spray is lifted to the torso,
            // while the mark stays at that spot.
            effects_.spawn(EffectKind::Blood, at + Vec3(0, kTorsoHeight, 0), direction);
            effects_.addDecal(DecalKind::Blood, at, kBloodMarkSize, kBloodSeconds);
            break;
        case Fx::Explosion:
            effects_.spawn(EffectKind::Explosion, at);
            effects_.addDecal(DecalKind::Scorch, at, kBlastMarkSize, kScorchSeconds);
            break;
        case Fx::Sparks:
            effects_.spawn(EffectKind::Sparks, at + Vec3(0, 0.8f, 0), direction);
            break;
        case Fx::Splash:
            effects_.spawn(EffectKind::Splash, at);
            ++splashes_;
            break;
    }
}

void EffectsDirector::smokeFrom(GameObject& wreck) {
    effects_.smokeFrom(wreck, kWreckSmokeSeconds);
}

// Drops what was remembered of the old scene. The zero timer makes the next unpaused frame scan at
// once, so movers are known before they are first compared with water.
void EffectsDirector::beforeSceneUnload() {
    stride_.forget();
    water_.clear();
    movers_.clear();
    rescanIn_ = 0;
}

void EffectsDirector::endFrame() {
    if (engine_.paused()) return;
    watchCreature(engine_.clock().deltaTime());
    // Counts unscaled time, so slow motion does not delay a scan. The scan runs before watchMovers
    // so that the comparison uses fresh lists.
    rescanIn_ -= engine_.clock().unscaledDeltaTime();
    if (rescanIn_ <= 0) {
        rescanIn_ = kRescanSeconds;
        rescan();
    }
    watchMovers();
}

void EffectsDirector::watchCreature(float dt) {
    Component* creature = followedCreature(engine_);
    if (creature == nullptr) {
        stride_.forget();
        return;
    }
    GameObject& body = creature->gameObject();
    const std::optional<CreatureStride::Motion> m = stride_.follow(body, dt);
    if (!m) return;
    if (m->fresh) {
        stepPhase_ = 0;
        return;
    }
    const Vec3 pos = body.position();
    if (m->enteredWater) play(Fx::Splash, pos, {0, 1, 0});

    // Dust on every footfall of a run on land, at the same beat as the footsteps.
    const float interval =
        m->gait == Gait::Run ? stepInterval(stepKindOf(*creature), Gait::Run) : 0.0f;
    // Gaits other than Run pass interval 0, which parks the phase at 0.7 and yields no dust. After
    // that, a run with a 0.5 s interval raises its first puff after about 0.15 s.
    if (!stepBeat(stepPhase_, dt, interval)) return;
    // Alternates between 0 and 1 so that puffs fall 0.8 units to the left and right in turn.
    foot_ ^= 1;
    const Vec3 right = body.rotation() * Vec3(1, 0, 0);
    const Vec3 back = -(m->moved / std::max(glm::length(m->moved), 1e-4f));
    const Vec3 at = pos + right * (foot_ != 0 ? 0.8f : -0.8f);
    effects_.spawn(EffectKind::Dust, at, back, kDustStrength);
    ++dustPuffs_;
}

// Rebuilds both lists from the scene, which also drops movers that are gone. Water flags are
// copied from the old list before it is replaced.
void EffectsDirector::rescan() {
    water_.clear();
    std::vector<Mover> found;
    engine_.forEachObject(
        [&](GameObject& o) {
            if (o.compareTag("UnderWaterSurface")) {
                if (const BoxCollider* box = o.getComponent<BoxCollider>()) {
                    // The block is an axis-aligned rectangle around the object's position, with
                    // that position's height as the surface. A box 10 wide at scale 2 and x 5 has
                    // a half width of 10 and covers x -5 to 15.
                    const Vec3 half = box->size.get() * o.lossyScale() * 0.5f;
                    const Vec3 c = o.position();
                    water_.push_back(
                        {{c.x - half.x, c.z - half.z}, {c.x + half.x, c.z + half.z}, c.y});
                }
                return;
            }
            if (!isMover(o)) return;
            Mover m{o.ref(), false};
            bool known = false;
            for (const Mover& old : movers_)
                if (old.object.get() == &o) {
                    // Keeps the old flag rather than testing the water here; otherwise a mover
                    // that crossed since the last frame would be marked wet and watchMovers would
                    // miss its splash.
                    m.inWater = old.inWater;
                    known = true;
                }
            // Something first seen in water (a swimmer, a boat) was there all along.
            if (!known) m.inWater = waterAt(o.position()) != nullptr;
            found.push_back(m);
        },
        false);
    movers_ = std::move(found);
}

// The y of min and max holds world z. A point may be up to 1 unit above the surface, and there is
// no lower limit: with the surface at 2, height 3 counts and 3.1 does not. The pointer refers into
// water_, so it is good only until the next rescan.
const EffectsDirector::WaterBlock* EffectsDirector::waterAt(const Vec3& p) const {
    for (const WaterBlock& w : water_)
        if (p.x >= w.min.x && p.x <= w.max.x && p.z >= w.min.y && p.z <= w.max.y &&
            p.y <= w.surface + 1.0f)
            return &w;
    return nullptr;
}

void EffectsDirector::watchMovers() {
    if (water_.empty()) return;
    for (Mover& m : movers_) {
        const GameObject* o = m.object.get();
        // A mover may have been destroyed since the last scan. An inactive one keeps its flag
        // until it is active again.
        if (o == nullptr || !o->activeInHierarchy()) continue;
        const Vec3 p = o->position();
        const WaterBlock* w = waterAt(p);
        if (w != nullptr && !m.inWater) {
            const bool vehicle = !o->compareTag("Human1") && !o->compareTag("Animal") &&
                                 !o->compareTag("ArmyMan") && !o->compareTag("SwimingMan");
            effects_.spawn(EffectKind::Splash, {p.x, w->surface, p.z}, {0, 1, 0},
                           vehicle ? 1.8f : 1.0f);
            ++splashes_;
        }
        // Also cleared on leaving, so coming back into the water splashes again.
        m.inWater = w != nullptr;
    }
}

}  // namespace jb::game

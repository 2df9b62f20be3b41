/*
 * Keeps short-lived visual effects in three bounded pools: particles, ground marks and smoke
 * trails that follow objects. A spawn checks its input and hands it to a recipe, which fills in
 * particles with random variation and adds them while there is room. simulate then ages and moves
 * everything, drops what has expired and lets trails emit new puffs; it also stores the count
 * scale that later spawns use. The colour and size functions work out a particle's or mark's look
 * from its age without changing it.
 */
#include "engine/render/WorldEffects.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/scene/GameObject.h"

namespace jb {

namespace {

constexpr float kPi = 3.14159265f;
// Full gravity, used by drops, debris and sparks. simulate subtracts a particle's gravity from its
// upward speed, so the negative values given to flames, embers and smoke make them rise.
constexpr float kGravity = 9.81f;
/// Where in a particle's life its middle colour sits.
constexpr float kMidPoint = 0.4f;
/// Smoke puffs per second from an object at full count.
constexpr float kTrailRate = 7;

// One NaN or infinite component would carry through every later step of the motion, so positions
// and directions are checked with this on entry.
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Does not clamp t; colorAt passes values within 0..1.
Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}

/// A unit vector perpendicular to the unit vector d.
Vec3 perpendicular(const Vec3& d) {
    // The helper axis must not be nearly parallel to d, or the cross product would shrink towards
    // zero and could not be normalised. For d = (0, 1, 0) the x axis is taken instead of up.
    const Vec3 other = std::abs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return glm::normalize(glm::cross(d, other));
}

}  // namespace

// Repeated calls return the same instance, so an engine gets one set of pools however many callers
// install it.
WorldEffects& WorldEffects::install(Engine& engine) {
    if (WorldEffects* fx = engine.extension<WorldEffects>()) return *fx;
    return engine.emplaceExtension<WorldEffects>(engine);
}

// Pairs with the removal in the destructor; the engine holds this object's address in between, so
// the engine must outlive it.
WorldEffects::WorldEffects(Engine& engine) : engine_(engine) {
    engine_.addSystem(this);
}

WorldEffects::~WorldEffects() {
    engine_.removeSystem(this);
}

// Empties the pools but leaves the count scale and the random sequence as they are.
void WorldEffects::clear() {
    particles_.clear();
    decals_.clear();
    trails_.clear();
}

// Turns a recipe's wished count into the number to spawn now: scaled by the last count scale, then
// limited to the free places. At scale 0.5 a wish for 70 gives 35. A positive wish is raised to at
// least 1, so even scale 0 shows a trace of the effect, unless the pool is full and the result is
// 0.
int WorldEffects::budget(int n) const {
    if (n <= 0) return 0;
    const int scaled =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(n) * countScale_)));
    return std::min(scaled, kMaxParticles - static_cast<int>(particles_.size()));
}

// Drops the particle silently when the pool is full; running particles are not replaced.
void WorldEffects::push(const EffectParticle& p) {
    if (static_cast<int>(particles_.size()) < kMaxParticles) particles_.push_back(p);
}

Vec3 WorldEffects::randomDirection() {
    const Vec3 v = random_.insideUnitSphere();
    const float l = glm::length(v);
    // A sample too close to the centre has no usable direction, and dividing by its length could
    // give NaN, so it counts as straight up.
    return l > 1e-3f ? v / l : Vec3(0, 1, 0);
}

// Entry point for one-off effects. Non-finite input spawns nothing; strength is held to 0.25..4,
// so 0 still gives a small effect and 10 acts as 4. The recipes rely on the direction being a unit
// vector, and a near-zero one becomes straight up. Explosion, smoke and splash do not use the
// direction.
void WorldEffects::spawn(EffectKind kind, const Vec3& at, const Vec3& direction, float strength) {
    if (!finite(at) || !finite(direction) || !std::isfinite(strength)) return;
    const float s = std::clamp(strength, 0.25f, 4.0f);
    const float len = glm::length(direction);
    const Vec3 dir = len > 1e-4f ? direction / len : Vec3(0, 1, 0);
    switch (kind) {
        case EffectKind::FireCone:
            fireCone(at, dir, s);
            break;
        case EffectKind::Blood:
            blood(at, dir, s);
            break;
        case EffectKind::Explosion:
            explosion(at, s);
            break;
        case EffectKind::Smoke:
            smoke(at, s, 6);
            break;
        case EffectKind::Sparks:
            sparks(at, dir, s);
            break;
        case EffectKind::Splash:
            splash(at, s);
            break;
        case EffectKind::Dust:
            dust(at, dir, s);
            break;
    }
}

void WorldEffects::fireCone(const Vec3& at, const Vec3& axis, float s) {
    const Vec3 side = perpendicular(axis);
    // With side this forms a basis of the plane across the axis, so an angle a picks any heading
    // around the cone.
    const Vec3 across = glm::cross(axis, side);
    const Color core{1, 0.92f, 0.6f, 0.6f}, orange{1, 0.42f, 0.05f, 0.5f},
        ember{0.55f, 0.08f, 0.02f, 0};
    // Flames: released along the first metres of the cone, fast along its axis, spreading
    // about 20 degrees, growing and cooling as they go.
    for (int i = budget(static_cast<int>(70 * s)); i > 0; --i) {
        // r is the tangent of the angle away from the axis: 0.36 gives just under 20 degrees.
        // budget runs once, as the loop starts, so the count is not reduced again as particles are
        // added.
        const float a = random_.range(0.0f, 2 * kPi), r = random_.range(0.0f, 0.36f);
        const Vec3 d = glm::normalize(axis + (side * std::cos(a) + across * std::sin(a)) * r);
        EffectParticle p;
        p.position = at + axis * random_.range(0.0f, 1.5f) * s;
        p.velocity = d * random_.range(7.0f, 12.0f) * s;
        p.life = random_.range(0.45f, 0.8f);
        p.size = random_.range(0.35f, 0.6f) * s;
        p.grow = 2.2f;
        p.gravity = -2.5f;
        p.drag = 1.4f;
        p.start = core;
        p.mid = orange;
        p.end = ember;
        p.shape = SpriteShape::Flame;
        p.additive = true;
        p.angle = random_.range(-0.4f, 0.4f);
        push(p);
    }
    // Embers: small, long-lived, drifting up out of the cone.
    for (int i = budget(static_cast<int>(24 * s)); i > 0; --i) {
        EffectParticle p;
        p.position = at + axis * random_.range(0.5f, 3.0f) * s;
        p.velocity =
            (axis * random_.range(3.0f, 7.0f) + randomDirection() * 2.0f + Vec3(0, 1.5f, 0)) * s;
        p.life = random_.range(1.0f, 1.7f);
        p.size = random_.range(0.06f, 0.12f) * s;
        p.gravity = -0.8f;
        p.drag = 0.8f;
        p.start = {1, 0.85f, 0.4f, 1};
        p.mid = {1, 0.45f, 0.05f, 1};
        p.end = {0.7f, 0.1f, 0, 0};
        p.shape = SpriteShape::Disc;
        p.additive = true;
        push(p);
    }
    // The smoke sits near the far end of the flames. At the lowest strength, 0.25, its count is 4
    // * 0.2 = 0.8, which truncates to 0, so a small cone has no smoke.
    smoke(at + axis * 4.0f * s, s * 0.8f, 4);
}

// Two layers: drops that fly along dir and fall under full gravity, then a few soft puffs that
// hang near the wound as a mist.
void WorldEffects::blood(const Vec3& at, const Vec3& dir, float s) {
    for (int i = budget(static_cast<int>(26 * s)); i > 0; --i) {
        EffectParticle p;
        p.position = at;
        p.velocity = (dir * 2.5f + randomDirection() * 2.2f + Vec3(0, 2.0f, 0)) *
                     random_.range(0.6f, 1.1f) * s;
        p.life = random_.range(0.5f, 0.9f);
        p.size = random_.range(0.08f, 0.16f) * s;
        p.gravity = kGravity;
        p.drag = 0.3f;
        p.start = {0.62f, 0.02f, 0.03f, 1};
        p.mid = {0.5f, 0.01f, 0.02f, 1};
        p.end = {0.35f, 0, 0.01f, 0};
        push(p);
    }
    for (int i = budget(static_cast<int>(4 * s)); i > 0; --i) {
        EffectParticle p;
        p.position = at + randomDirection() * 0.2f;
        p.velocity = dir * 0.8f + randomDirection() * 0.5f;
        p.life = random_.range(0.35f, 0.6f);
        p.size = 0.35f * s;
        p.grow = 1.5f;
        // Strong drag stops the mist early: after half a second about 37 percent of its speed is
        // left.
        p.drag = 2;
        p.start = {0.7f, 0.04f, 0.05f, 0.7f};
        p.mid = {0.6f, 0.03f, 0.04f, 0.4f};
        p.end = {0.5f, 0.02f, 0.03f, 0};
        p.shape = SpriteShape::Puff;
        push(p);
    }
}

// Layers are added from the most to the least important in a crowded pool: each budget call sees
// only the room left by the layers before it, so the smoke column is the first to be cut short.
void WorldEffects::explosion(const Vec3& at, float s) {
    {  // The flash: one big white disc for a few frames.
        // Pushed without a budget, so the count scale does not affect it; only a full pool
        // suppresses it.
        EffectParticle p;
        p.position = at + Vec3(0, 1, 0);
        p.life = 0.18f;
        p.size = 7 * s;
        p.grow = 0.5f;
        p.start = {1, 1, 0.9f, 1};
        p.mid = {1, 0.9f, 0.6f, 0.7f};
        p.end = {1, 0.7f, 0.3f, 0};
        p.additive = true;
        push(p);
    }
    for (int i = budget(static_cast<int>(30 * s)); i > 0; --i) {  // the fireball
        EffectParticle p;
        const Vec3 d = randomDirection();
        p.position = at + Vec3(0, 1, 0) + d * 0.5f * s;
        p.velocity = (d * random_.range(3.0f, 7.0f) + Vec3(0, 2.5f, 0)) * s;
        p.life = random_.range(0.55f, 0.95f);
        p.size = random_.range(0.9f, 1.5f) * s;
        p.grow = 1.6f;
        p.gravity = -2;
        // The fireball bursts out fast and nearly stops: drag 3 leaves about 5 percent of the
        // speed after one second.
        p.drag = 3;
        p.start = {1, 0.95f, 0.7f, 1};
        p.mid = {1, 0.45f, 0.06f, 0.85f};
        p.end = {0.35f, 0.08f, 0.02f, 0};
        p.shape = random_.value() < 0.5f ? SpriteShape::Flame : SpriteShape::Puff;
        p.additive = true;
        p.angle = random_.range(0.0f, 2 * kPi);
        p.spin = random_.range(-1.0f, 1.0f);
        push(p);
    }
    for (int i = budget(static_cast<int>(18 * s)); i > 0; --i) {  // debris
        EffectParticle p;
        const Vec3 d = randomDirection();
        p.position = at + Vec3(0, 0.8f, 0);
        // Taking the absolute height folds downward directions upwards, so no piece is thrown into
        // the ground.
        p.velocity =
            (Vec3(d.x, std::abs(d.y), d.z) * random_.range(5.0f, 10.0f) + Vec3(0, 4.0f, 0)) * s;
        p.life = random_.range(1.1f, 1.8f);
        p.size = random_.range(0.15f, 0.35f) * s;
        p.gravity = kGravity;
        p.drag = 0.2f;
        const float g = random_.range(0.12f, 0.3f);
        p.start = {g, g * 0.95f, g * 0.9f, 1};
        // Start and middle are equal and the end differs only in alpha, so debris keeps its grey
        // and fades out after the middle point.
        p.mid = p.start;
        p.end = withAlpha(p.start, 0);
        p.shape = SpriteShape::Chunk;
        p.angle = random_.range(0.0f, 2 * kPi);
        p.spin = random_.range(-8.0f, 8.0f);
        push(p);
    }
    sparks(at + Vec3(0, 1, 0), Vec3(0, 1, 0), s);
    // The smoke column: dark puffs that rise, widen and linger.
    for (int i = budget(static_cast<int>(16 * s)); i > 0; --i) {
        EffectParticle p;
        p.position = at + Vec3(0, 1, 0) + randomDirection() * 0.8f * s;
        p.velocity = (Vec3(0, random_.range(2.0f, 4.0f), 0) + randomDirection() * 1.2f) * s;
        p.life = random_.range(2.4f, 3.6f);
        p.size = random_.range(0.9f, 1.4f) * s;
        p.grow = 3;
        p.gravity = -0.4f;
        p.drag = 0.7f;
        const float g = random_.range(0.16f, 0.28f);
        p.start = {g, g, g, 0.75f};
        p.mid = {g * 1.2f, g * 1.2f, g * 1.2f, 0.55f};
        p.end = {g * 1.5f, g * 1.5f, g * 1.5f, 0};
        p.shape = SpriteShape::Puff;
        p.angle = random_.range(0.0f, 2 * kPi);
        p.spin = random_.range(-0.5f, 0.5f);
        push(p);
    }
}

// count is the number of puffs at strength 1 and is multiplied by s before truncation; a product
// below 1 spawns nothing.
void WorldEffects::smoke(const Vec3& at, float s, int count) {
    for (int i = budget(static_cast<int>(static_cast<float>(count) * s)); i > 0; --i) {
        EffectParticle p;
        p.position = at + randomDirection() * 0.3f * s;
        p.velocity = (Vec3(0, random_.range(1.0f, 2.0f), 0) + randomDirection() * 0.5f) * s;
        p.life = random_.range(1.8f, 3.0f);
        p.size = random_.range(0.5f, 0.8f) * s;
        p.grow = 3;
        p.gravity = -0.3f;
        p.drag = 0.6f;
        const float g = random_.range(0.14f, 0.24f);
        p.start = {g, g, g, 0.6f};
        p.mid = {g * 1.3f, g * 1.3f, g * 1.3f, 0.45f};
        p.end = {g * 1.6f, g * 1.6f, g * 1.6f, 0};
        p.shape = SpriteShape::Puff;
        p.angle = random_.range(0.0f, 2 * kPi);
        p.spin = random_.range(-0.4f, 0.4f);
        push(p);
    }
}

void WorldEffects::sparks(const Vec3& at, const Vec3& dir, float s) {
    for (int i = budget(static_cast<int>(18 * s)); i > 0; --i) {
        EffectParticle p;
        p.position = at;
        // dir has length 1 and the random part 0.9, so the sum cannot shrink to zero before
        // normalize, and sparks stay within roughly 65 degrees of dir. This needs a unit dir,
        // which both callers pass.
        p.velocity = glm::normalize(dir + randomDirection() * 0.9f + Vec3(0, 0.01f, 0)) *
                     random_.range(5.0f, 10.0f) * s;
        p.life = random_.range(0.25f, 0.55f);
        p.size = random_.range(0.1f, 0.16f) * s;
        p.gravity = kGravity;
        p.drag = 0.6f;
        p.start = {1, 1, 0.85f, 1};
        p.mid = {1, 0.8f, 0.35f, 1};
        p.end = {1, 0.35f, 0.05f, 0};
        p.shape = SpriteShape::Streak;
        p.additive = true;
        push(p);
    }
}

void WorldEffects::splash(const Vec3& at, float s) {
    // A crown of drops thrown up and out, then a white spray puff.
    const int drops = budget(static_cast<int>(24 * s));
    for (int i = 0; i < drops; ++i) {
        // With 24 drops the even spacing is 15 degrees, and the jitter of up to 0.2 radians (about
        // 11 degrees) hides the regularity.
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(std::max(drops, 1)) +
                        random_.range(-0.2f, 0.2f);
        EffectParticle p;
        p.position = at + Vec3(std::cos(a), 0, std::sin(a)) * 0.4f * s;
        p.velocity = Vec3(std::cos(a) * random_.range(1.5f, 3.0f), random_.range(3.5f, 5.5f),
                          std::sin(a) * random_.range(1.5f, 3.0f)) *
                     s;
        p.life = random_.range(0.6f, 0.9f);
        p.size = random_.range(0.12f, 0.22f) * s;
        p.gravity = kGravity;
        p.drag = 0.3f;
        p.start = {0.88f, 0.95f, 1, 0.95f};
        p.mid = {0.8f, 0.9f, 1, 0.8f};
        p.end = {0.7f, 0.85f, 1, 0};
        push(p);
    }
    for (int i = budget(static_cast<int>(6 * s)); i > 0; --i) {
        EffectParticle p;
        p.position = at + randomDirection() * 0.4f * s;
        p.velocity = (Vec3(0, random_.range(1.0f, 2.0f), 0) + randomDirection() * 0.8f) * s;
        p.life = random_.range(0.5f, 0.8f);
        p.size = random_.range(0.5f, 0.8f) * s;
        p.grow = 2;
        p.gravity = 2;
        p.drag = 2;
        p.start = {0.95f, 0.98f, 1, 0.7f};
        p.mid = {0.9f, 0.95f, 1, 0.45f};
        p.end = {0.9f, 0.95f, 1, 0};
        p.shape = SpriteShape::Puff;
        p.angle = random_.range(0.0f, 2 * kPi);
        push(p);
    }
}

void WorldEffects::dust(const Vec3& at, const Vec3& dir, float s) {
    // Only the horizontal part of the direction pushes the dust. A vertical one, including the
    // upward default for a zero direction, leaves no push, and the puffs spread evenly instead of
    // dividing by a zero length.
    const Vec3 flat = glm::length(Vec3(dir.x, 0, dir.z)) > 1e-3f
                          ? glm::normalize(Vec3(dir.x, 0, dir.z))
                          : Vec3(0, 0, 0);
    for (int i = budget(static_cast<int>(5 * s)); i > 0; --i) {
        const Vec3 r = randomDirection();
        EffectParticle p;
        p.position = at + Vec3(r.x, 0, r.z) * 0.3f * s + Vec3(0, 0.15f, 0);
        p.velocity = (flat * 0.6f + Vec3(r.x, 0, r.z) * 1.4f + Vec3(0, 0.5f, 0)) * s;
        p.life = random_.range(0.8f, 1.2f);
        p.size = random_.range(0.3f, 0.45f) * s;
        p.grow = 2.5f;
        p.gravity = -0.1f;
        p.drag = 2;
        p.start = {0.64f, 0.56f, 0.43f, 0.55f};
        p.mid = {0.66f, 0.59f, 0.47f, 0.35f};
        p.end = {0.68f, 0.62f, 0.5f, 0};
        p.shape = SpriteShape::Puff;
        p.angle = random_.range(0.0f, 2 * kPi);
        p.spin = random_.range(-0.6f, 0.6f);
        push(p);
    }
}

// Bad positions and sizes are refused, but a finite time is clamped: zero or negative seconds
// still give a mark of 1 second. That lower limit also keeps the age / life divisions below well
// defined.
void WorldEffects::addDecal(DecalKind kind, const Vec3& at, float size, float seconds) {
    if (!finite(at) || !std::isfinite(size) || size <= 0 || !std::isfinite(seconds)) return;
    Decal d;
    // A hair above the ground; the renderer also pulls marks towards the camera in depth.
    d.position = at + Vec3(0, 0.03f, 0);
    d.size = std::min(size, 20.0f);
    d.angle = random_.range(0.0f, 2 * kPi);
    d.life = std::clamp(seconds, 1.0f, 120.0f);
    d.kind = kind;
    if (kind == DecalKind::Scorch) {
        d.color = {0.05f, 0.04f, 0.035f, 0.85f};
    } else {
        d.color = {0.45f, 0.02f, 0.03f, 0.9f};
    }
    if (static_cast<int>(decals_.size()) < kMaxDecals) {
        decals_.push_back(d);
        return;
    }
    // Full: the mark nearest its end gives way.
    auto oldest = std::max_element(
        decals_.begin(), decals_.end(),
        [](const Decal& a, const Decal& b) { return a.age / a.life < b.age / b.life; });
    *oldest = d;
}

// Starts a trail, or restarts the one the object already has, so repeated calls do not thicken the
// smoke. A restart replaces the remaining time, even with a shorter one, and keeps the fraction of
// a puff already owed.
void WorldEffects::smokeFrom(GameObject& source, float seconds, float offset) {
    if (!std::isfinite(seconds) || seconds <= 0 || !std::isfinite(offset)) return;
    for (Trail& t : trails_)
        if (t.source.get() == &source) {
            t.remaining = seconds;
            t.offset = offset;
            return;
        }
    if (static_cast<int>(trails_.size()) >= kMaxTrails) {
        // The trail with the least time left gives way.
        auto least = std::min_element(
            trails_.begin(), trails_.end(),
            [](const Trail& a, const Trail& b) { return a.remaining < b.remaining; });
        // Room must be made before the new trail is added, so the newcomer itself is not a
        // candidate for removal.
        trails_.erase(least);
    }
    trails_.push_back({source.ref(), seconds, offset, 0});
}

// Advances all effects by dt seconds. A negative or non-finite dt changes nothing, not even the
// stored scale; a dt of 0 is accepted and still updates the scale. A non-finite scale counts as 1.
void WorldEffects::simulate(float dt, float countScale) {
    if (!std::isfinite(dt) || dt < 0) return;
    countScale_ = std::isfinite(countScale) ? std::clamp(countScale, 0.0f, 1.0f) : 1.0f;
    for (EffectParticle& p : particles_) {
        p.age += dt;
        // Speed changes first and the position then uses the new speed.
        p.velocity.y -= p.gravity * dt;
        // Exponential decay does not depend on the step length: two steps of 0.05 s slow a
        // particle by the same factor as one of 0.1 s, about 0.82 at drag 2.
        p.velocity *= std::exp(-p.drag * dt);
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    // Removing the expired before the trails run frees their places for new puffs, which are then
    // first aged in the next call.
    std::erase_if(particles_, [](const EffectParticle& p) { return p.age >= p.life; });
    for (Decal& d : decals_) d.age += dt;
    std::erase_if(decals_, [](const Decal& d) { return d.age >= d.life; });

    for (Trail& t : trails_) {
        const GameObject* o = t.source.get();
        if (o == nullptr || !o->activeInHierarchy()) {
            // Only marks the trail as finished, since erasing here would disturb the loop. A
            // source that is gone or inactive loses its trail for good; reactivating it does not
            // bring the smoke back.
            t.remaining = 0;
            continue;
        }
        t.remaining -= dt;
        // The smoke thins out over the trail's last seconds.
        const float thin = std::clamp(t.remaining / 3.0f, 0.2f, 1.0f);
        // Fractions of a puff are saved up between steps. At 60 steps per second a full-rate trail
        // earns about 0.117 per step, so a puff appears about every ninth step. No minimum applies
        // here, unlike in budget: scale 0 stops trails entirely.
        t.owed += static_cast<double>(kTrailRate * countScale_ * thin * dt);
        const int n = static_cast<int>(std::floor(t.owed));
        // The whole puffs are paid off even when the pool cannot take them, so no backlog bursts
        // out once room returns.
        t.owed -= n;
        // Read anew each step, while puffs keep their own world positions, so a moving source
        // leaves its smoke behind.
        const Vec3 at = o->position() + Vec3(0, t.offset, 0);
        for (int i = 0; i < std::min(n, kMaxParticles - static_cast<int>(particles_.size())); ++i) {
            EffectParticle p;
            p.position = at + randomDirection() * 0.4f;
            p.velocity = Vec3(0, random_.range(1.2f, 2.0f), 0) + randomDirection() * 0.4f;
            p.life = random_.range(2.5f, 3.5f);
            p.size = random_.range(0.5f, 0.8f);
            p.grow = 3.5f;
            p.gravity = -0.2f;
            p.drag = 0.5f;
            const float g = random_.range(0.1f, 0.2f);
            p.start = {g, g, g, 0.7f};
            p.mid = {g * 1.4f, g * 1.4f, g * 1.4f, 0.45f};
            p.end = {g * 1.8f, g * 1.8f, g * 1.8f, 0};
            p.shape = SpriteShape::Puff;
            p.angle = random_.range(0.0f, 2 * kPi);
            p.spin = random_.range(-0.4f, 0.4f);
            particles_.push_back(p);
        }
    }
    std::erase_if(trails_, [](const Trail& t) { return t.remaining <= 0; });
}

// Blends in two stretches around the middle point at 0.4 of the life: at 0.2 the colour is halfway
// from start to mid, at 0.7 halfway from mid to end. A life of 0 or less gives the end colour.
Color WorldEffects::colorAt(const EffectParticle& p) {
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    return t < kMidPoint ? lerp(p.start, p.mid, t / kMidPoint)
                         : lerp(p.mid, p.end, (t - kMidPoint) / (1 - kMidPoint));
}

float WorldEffects::sizeAt(const EffectParticle& p) {
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    // Growth slows as it goes (a puff spreads fast, then hangs).
    return p.size * (1 + p.grow * (1 - (1 - t) * (1 - t)));
}

// Holds the full colour until the last kDecalFade share of the life, then lowers alpha evenly to
// 0. As the fade is a share and not a fixed time, longer-lived marks also fade more slowly.
Color WorldEffects::decalColor(const Decal& d) {
    const float t = d.life > 0 ? std::clamp(d.age / d.life, 0.0f, 1.0f) : 1.0f;
    const float fadeFrom = 1 - kDecalFade;
    Color c = d.color;
    if (t > fadeFrom) c.a *= std::max(0.0f, (1 - t) / kDecalFade);
    return c;
}

}  // namespace jb

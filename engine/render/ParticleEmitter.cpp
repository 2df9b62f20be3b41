/*
 * Runs a particle effect on the CPU. Play, Stop and Clear only change state; simulate does the
 * work, first moving and removing old particles, then emitting new ones through emit. The renderer
 * reads the live particles and asks particleColor and particleSize for their look, which follows
 * from age over life and is not stored. Enabling joins the render registry and may start playing,
 * while disabling leaves it and drops everything.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace jb {

// A scene field added to the class must be added here by hand, or copies get its default. The
// registry slot and the random source are left out as well, so a copy starts its random sequence
// from the seed.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Component(other),
      kind(other.kind),
      rate(other.rate),
      burst(other.burst),
      lifetime(other.lifetime),
      duration(other.duration),
      speed(other.speed),
      size(other.size),
      color(other.color),
      playOnEnable(other.playOnEnable),
      maxParticles(other.maxParticles) {}

void ParticleEmitter::Play() {
    playing_ = true;
    elapsed_ = 0;
    owed_ = 0;
    // Held until the next simulate call, which supplies the count scale. Calling Play twice before
    // that step still gives one burst, and particles already alive are kept.
    pendingBurst_ = std::max(0, burst);
}

void ParticleEmitter::Stop() {
    playing_ = false;
    // Drops a burst that was requested but not yet released.
    pendingBurst_ = 0;
}

void ParticleEmitter::Clear() {
    particles_.clear();
}

void ParticleEmitter::onEnable() {
    RenderRegistry::of(engine()).join(*this);
    if (playOnEnable) Play();
}

void ParticleEmitter::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
    Stop();
    Clear();
}

int ParticleEmitter::cap() const {
    return std::clamp(maxParticles, 0, kMaxParticlesLimit);
}

void ParticleEmitter::simulate(float dt, float countScale) {
    if (!std::isfinite(dt) || dt < 0) return;
    // Replaced before the clamp, because a NaN would pass through it.
    if (!std::isfinite(countScale)) countScale = 1;
    countScale = std::clamp(countScale, 0.0f, 1.0f);

    // This is subtracted from the vertical speed, so the negative values make fire and smoke rise.
    const float gravity = kind == ParticleKind::Blood || kind == ParticleKind::Splash ? 9.81f
                          : kind == ParticleKind::Sparks                              ? 6.0f
                          : kind == ParticleKind::Fire                                ? -1.5f
                                                                                      : -0.6f;
    const float drag = kind == ParticleKind::Smoke || kind == ParticleKind::Fire ? 1.5f : 0.3f;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // Exponential decay cannot reverse the velocity however long the step is, and two half
        // steps slow a particle by the same factor as one whole step.
        p.velocity *= std::exp(-drag * dt);
        p.position += p.velocity * dt;
    }
    // Done before emitting, so expired particles free their room under the cap for this step's new
    // ones.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    if (!playing_ && pendingBurst_ == 0) return;
    const GameObject& obj = gameObject();
    const Vec3 origin = obj.position();
    const Vec3 up = obj.up();
    if (pendingBurst_ > 0) {
        // Rounded up so that a small burst still shows at a low scale: 5 at 0.3 is 1.5 and
        // releases 2. A scale of 0 releases none.
        emit(static_cast<int>(std::ceil(pendingBurst_ * countScale)), origin, up);
        pendingBurst_ = 0;
    }
    if (!playing_) return;
    // Steps of float frame lengths rarely add up exactly; a duration counts as reached within
    // a small tolerance so that 50 steps of 0.02 s end a 1 s emission.
    constexpr double kTolerance = 1e-5;
    double emitTime = dt;
    // Only the part of the step inside the duration emits: duration 1 with 0.9 elapsed and dt 0.25
    // leaves 0.1 s.
    if (duration > 0 && elapsed_ + dt > duration) emitTime = std::max(0.0, duration - elapsed_);
    elapsed_ += dt;
    if (std::isfinite(rate) && rate > 0) {
        owed_ += static_cast<double>(rate) * countScale * emitTime;
        // Whole particles leave now and the fraction waits: rate 20 at 0.02 s steps owes 0.4 a
        // step, so the third step reaches 1.2, emits one and keeps 0.2.
        const int n = static_cast<int>(std::floor(owed_));
        owed_ -= n;
        emit(n, origin, up);
    }
    if (duration > 0 && elapsed_ + kTolerance >= duration) playing_ = false;
}

void ParticleEmitter::emit(int count, const Vec3& origin, const Vec3& up) {
    // Negative when maxParticles was lowered below the live count; the loop then does not run, and
    // the extra particles live out their time.
    const int room = cap() - static_cast<int>(particles_.size());
    count = std::min(count, room);
    const float life = std::isfinite(lifetime) && lifetime > 0 ? lifetime : 1.0f;
    const float v = std::isfinite(speed) ? speed : 0.0f;
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Each random draw advances the same source, so adding, removing or reordering draws
        // changes the effect that follows.
        Vec3 dir = random_.insideUnitSphere();
        switch (kind) {
            case ParticleKind::Blood:
            case ParticleKind::Splash:
                // With a unit up and a random part no longer than 0.8, the sum is at least 0.39
                // long, so it can be normalised.
                dir = glm::normalize(up * 1.2f + dir * 0.8f + Vec3(0, 0.01f, 0));
                break;
            case ParticleKind::Fire:
            case ParticleKind::Smoke:
                // Left unnormalised, so particles start at uneven speeds; the same vector also
                // spreads their start points around the origin.
                dir = up * 0.6f + dir * 0.4f;
                p.position = dir * 0.2f;
                break;
            case ParticleKind::Sparks:
                // A nearly zero vector has no usable direction to normalise.
                if (glm::length(dir) < 1e-3f) dir = up;
                dir = glm::normalize(dir);
                break;
        }
        p.position += origin;
        p.velocity = dir * v * random_.range(0.6f, 1.0f);
        p.life = life * random_.range(0.7f, 1.0f);
        p.size = size * random_.range(0.7f, 1.3f);
        particles_.push_back(p);
    }
}

Color ParticleEmitter::particleColor(const Particle& p) const {
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    Color c = color;
    if (kind == ParticleKind::Fire) {
        // Hot yellow core cooling to red as it rises.
        c.r = color.r;
        // Green fades slower than blue: halfway through life 0.65 of the green and 0.5 of the blue
        // remain.
        c.g = color.g * (1 - 0.7f * t);
        c.b = color.b * (1 - t);
    }
    c.a = color.a * (1 - t);
    return c;
}

float ParticleEmitter::particleSize(const Particle& p) const {
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    switch (kind) {
        case ParticleKind::Smoke:
            // Smoke ends at 3.5 times its birth size, fire at 2.2 times and sparks at 0.3 times.
            return p.size * (1 + 2.5f * t);
        case ParticleKind::Fire:
            return p.size * (1 + 1.2f * t);
        case ParticleKind::Sparks:
            return p.size * (1 - 0.7f * t);
        default:
            return p.size;
    }
}

void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& t) {
    t.name("ParticleEmitter")
        .enumField("kind", &ParticleEmitter::kind, {"Blood", "Sparks", "Fire", "Splash", "Smoke"})
        .field("rate", &ParticleEmitter::rate)
        .field("burst", &ParticleEmitter::burst)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("duration", &ParticleEmitter::duration)
        .field("speed", &ParticleEmitter::speed)
        .field("size", &ParticleEmitter::size)
        .field("color", &ParticleEmitter::color)
        .field("playOnEnable", &ParticleEmitter::playOnEnable)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .op("Play", &ParticleEmitter::Play)
        .op("Stop", &ParticleEmitter::Stop)
        .op("Clear", &ParticleEmitter::Clear);
}

}  // namespace jb

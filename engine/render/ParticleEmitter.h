#pragma once
// ParticleEmitter: a simple particle effect (blood, sparks, fire, splash, smoke) as an object.
//
// Emission. While playing, the emitter releases `rate` particles per second of game time (the
// fraction left over carries to the next step, so emission does not depend on how time is cut
// into steps), and `burst` particles at once each time it starts playing. With a `duration`
// above 0 it stops emitting that many seconds after it started (existing particles live on);
// 0 emits until stopped. Particles live `lifetime` seconds. At most maxParticles live at once
// (further particles are not emitted).
//
// Playing. playOnEnable starts playing each time the component starts running. Play() restarts
// (a new burst, the duration counted afresh); Stop() ends emission and lets live particles fade
// out; Clear() removes them.
//
// The simulation is stepped by the app with the scaled frame time (a paused game freezes the
// particles) and a count scale from the graphics quality (fewer particles on lower levels). It
// uses its own seeded random source, so the same steps give the same particles.

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

enum class ParticleKind : int { Blood, Sparks, Fire, Splash, Smoke };

struct Particle {
    Vec3 position{0};   ///< world space
    Vec3 velocity{0};   ///< m/s
    float age = 0;      ///< seconds
    float life = 1;     ///< seconds it lives in total
    float size = 0.2f;  ///< world units at birth
};

class ParticleEmitter : public Component {
public:
    static constexpr int kMaxParticlesLimit = 4096;

    // --- Scene fields -------------------------------------------------------------------------

    ParticleKind kind = ParticleKind::Sparks;
    /// Particles per second while playing (>= 0).
    float rate = 20;
    /// Particles released when it starts playing (>= 0).
    int burst = 0;
    /// Seconds a particle lives (> 0).
    float lifetime = 1;
    /// Seconds of emission after starting; 0 emits until Stop().
    float duration = 0;
    /// Start speed in m/s.
    float speed = 3;
    /// Start size in world units.
    float size = 0.2f;
    Color color{1, 0.9f, 0.4f, 1};
    bool playOnEnable = true;
    int maxParticles = 256;

    ParticleEmitter() = default;
    /// Copies the scene fields; the copy has no particles and is not playing.
    ParticleEmitter(const ParticleEmitter& other);

    // --- Control (bindable) ---------------------------------------------------------------------

    void Play();
    void Stop();
    void Clear();
    bool isPlaying() const { return playing_; }
    /// True while playing or while particles are alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }

    // --- Simulation -------------------------------------------------------------------------

    /// Advances by dt seconds (game time): ages and moves particles, then emits. countScale
    /// (0..1) scales rate and burst. Non-finite or negative dt does nothing.
    void simulate(float dt, float countScale = 1);
    const std::vector<Particle>& particles() const { return particles_; }
    /// Colour of a particle at its age (fades out; fire turns from yellow to red).
    Color particleColor(const Particle& p) const;
    /// Size of a particle at its age (smoke and fire grow, sparks shrink).
    float particleSize(const Particle& p) const;
    /// Additive blending (fire, sparks) rather than alpha blending.
    bool additive() const { return kind == ParticleKind::Fire || kind == ParticleKind::Sparks; }

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<ParticleEmitter>& t);

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
    void emit(int count, const Vec3& origin, const Vec3& up);
    int cap() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    int pendingBurst_ = 0;
    double elapsed_ = 0;
    double owed_ = 0;
    Random random_{0x5eed};
};

}  // namespace jb

#pragma once
// WorldEffects: fire, blood, explosions, smoke, sparks, splashes and dust as free particles,
// and scorch and blood marks on the ground, owned by no scene object.
//
// Presentation only. Nothing here is part of the scene: effects are not objects, are not in the
// state hash, draw from their own seeded random source (never the engine's) and are only made
// where something installed this extension (the windowed game does; headless runs never do,
// so they hold no effect at all). Game code asks for an effect at a place; the app steps the
// effects with the scaled frame time and the render list draws them in every pass whose
// camera draws the default layer.
//
// Limits. At most kMaxParticles live at once: a spawn past the cap makes fewer particles. At
// most kMaxDecals marks lie on the ground: a new one replaces the oldest. Each mark fades out
// over the last kDecalFade of its life. At most kMaxTrails objects smoke at once. A scene
// load clears everything.

#include <cstdint>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/Engine.h"

namespace jb {

class GameObject;

/// What a burst of particles shows.
enum class EffectKind : int {
    FireCone,   ///< flames and embers along a cone (direction: the cone's axis)
    Blood,      ///< a spray of droplets (direction: where it sprays)
    Explosion,  ///< a white flash, a fireball, debris and a smoke column
    Smoke,      ///< a few dark puffs that rise and spread
    Sparks,     ///< bright streaks that fall and fade
    Splash,     ///< a crown of water drops and spray
    Dust,       ///< a low puff of dust that spreads along the ground
};

/// The outline a sprite is drawn with (the particle shader draws each one procedurally).
enum class SpriteShape : int { Disc = 0, Flame = 1, Puff = 2, Streak = 3, Chunk = 4 };

/// What a ground mark shows.
enum class DecalKind : int { Scorch = 0, Blood = 1 };

struct EffectParticle {
    Vec3 position{0};   ///< world space
    Vec3 velocity{0};   ///< m/s
    float age = 0;      ///< seconds
    float life = 1;     ///< seconds in all
    float size = 0.2f;  ///< world units at birth
    float grow = 0;     ///< size gained over the life, as a multiple of size
    float gravity = 0;  ///< m/s² downward (negative rises)
    float drag = 0;     ///< velocity lost per second, as a rate
    /// Colour at birth, at 40 % of the life, and at death (linear between): fire runs from a
    /// white-yellow core through orange to a dark red.
    Color start{1, 1, 1, 1};
    Color mid{1, 1, 1, 0.5f};
    Color end{1, 1, 1, 0};
    SpriteShape shape = SpriteShape::Disc;
    bool additive = false;  ///< adds light (fire, sparks, flash) rather than covering
    float angle = 0;        ///< sprite rotation on screen, radians
    float spin = 0;         ///< radians per second
};

struct Decal {
    Vec3 position{0};  ///< on the ground (y is the ground height)
    float size = 1;    ///< side of the mark, metres
    float angle = 0;   ///< turn about the up axis, radians
    float age = 0;
    float life = 10;
    DecalKind kind = DecalKind::Scorch;
    Color color{0, 0, 0, 1};
};

class WorldEffects final : public System {
public:
    static constexpr int kMaxParticles = 3000;
    static constexpr int kMaxDecals = 48;
    static constexpr int kMaxTrails = 16;
    /// Fraction of a mark's life over which it fades out.
    static constexpr float kDecalFade = 0.4f;

    /// The engine's effects, made on first use.
    static WorldEffects& install(Engine& engine);
    explicit WorldEffects(Engine& engine);
    ~WorldEffects() override;
    WorldEffects(const WorldEffects&) = delete;
    WorldEffects& operator=(const WorldEffects&) = delete;

    /// A burst of `kind` at a place; direction (need not be unit length; zero means up) aims
    /// the cone, spray or splash; strength scales its size and count (0.25..4). Non-finite
    /// input spawns nothing.
    void spawn(EffectKind kind, const Vec3& at, const Vec3& direction = {0, 1, 0},
               float strength = 1);
    /// A mark on the ground at `at` (y is the ground's height) of `size` metres that lasts
    /// `seconds` (clamped to 1..120). Non-finite input or a size <= 0 adds nothing.
    void addDecal(DecalKind kind, const Vec3& at, float size, float seconds);
    /// Smoke rising from an object for `seconds` (or until it is removed or deactivated),
    /// `offset` above its position. Asking again for the same object restarts its time.
    void smokeFrom(GameObject& source, float seconds, float offset = 0.8f);

    /// Advances by dt seconds of game time; countScale (0..1, the quality's particle scale)
    /// thins later spawns and the smoke trails. Non-finite or negative dt does nothing.
    void simulate(float dt, float countScale = 1);
    void clear();

    const std::vector<EffectParticle>& particles() const { return particles_; }
    const std::vector<Decal>& decals() const { return decals_; }
    int trailCount() const { return static_cast<int>(trails_.size()); }

    /// The colour a particle shows at its age (alpha included).
    static Color colorAt(const EffectParticle& p);
    /// The size a particle shows at its age.
    static float sizeAt(const EffectParticle& p);
    /// The colour of a mark at its age: full until the fade, then down to transparent.
    static Color decalColor(const Decal& d);

    void beforeSceneUnload() override { clear(); }

private:
    struct Trail {
        Ref<GameObject> source;
        float remaining = 0;
        float offset = 0;
        double owed = 0;
    };
    /// Room for n more particles, scaled by the count scale (at least 1 when n >= 1).
    int budget(int n) const;
    void push(const EffectParticle& p);
    Vec3 randomDirection();
    void fireCone(const Vec3& at, const Vec3& axis, float s);
    void blood(const Vec3& at, const Vec3& dir, float s);
    void explosion(const Vec3& at, float s);
    void smoke(const Vec3& at, float s, int count);
    void sparks(const Vec3& at, const Vec3& dir, float s);
    void splash(const Vec3& at, float s);
    void dust(const Vec3& at, const Vec3& dir, float s);

    Engine& engine_;
    std::vector<EffectParticle> particles_;
    std::vector<Decal> decals_;
    std::vector<Trail> trails_;
    float countScale_ = 1;
    Random random_{0xeffec7u};
};

}  // namespace jb

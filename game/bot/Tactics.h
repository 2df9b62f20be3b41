#pragma once
// Internal to the level bot: how each creature is played inside the bot's shared hunt. The hunt
// (LevelBot::steer) picks the cheapest target and steers at it; a creature's tactics object says
// what it can kill, what a target costs it, when it fires, where it heads for its target and
// what it does on the way there (LevelBot.h describes each creature's rules).

#include <memory>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "game/bot/LevelBot.h"

namespace jb::game::bot {

/// A soldier's zone that is still firing: its soldier is on foot and the zone is enabled.
struct LiveZone {
    const GameObject* soldier;
    Vec3 center;
    float radius;
};

/// A target the creature can kill, with its ground distance.
struct Reachable {
    float distance;
    GameObject* target;
    Vec3 position;
    int tagIndex;  // into the target tags: person, soldier, animal, swimmer
};

/// What the hunt knows this frame.
struct Hunt {
    const GameObject& creature;
    Vec3 me;
    Vec3 fwd;
    float now;
    const std::vector<LiveZone>& zones;

    /// True when p lies in (or within 3 units of) a live soldier zone.
    bool shotAt(const Vec3& p) const;
};

/// What the tactics act through: the bot's hands, and the fire attacks of the run (their count
/// and the last one's time), shared by every creature the bot plays.
struct Moves {
    BotHands* hands = nullptr;
    float lastFire = -100;
    int fireAttacks = 0;

    /// Taps the fire-attack key H.
    void fire(float now);
};

/// Where the creature heads for its target: the target itself, or a point on its way where the
/// creature waits for it (ambush).
struct Aim {
    Vec3 point;
    bool ambush = false;
};

class Tactics {
public:
    virtual ~Tactics() = default;

    /// Whether the creature kills targets of the tag index (0 person, 1 soldier, 2 animal,
    /// 3 swimmer).
    virtual bool eats(int tagIndex) const = 0;
    /// Reach of the fire attack, from the creature, within which people count as a crowd.
    virtual float fireReach() const { return LevelBot::kFireReach; }
    /// A target's cost before the soldier zones are counted: its distance by default.
    virtual float targetCost(const Hunt& hunt, const Reachable& r) const;
    /// The cost of the target the creature already chases (unchanged by default).
    virtual float chasedCost(float cost) const { return cost; }
    /// Whether a target can cost less than its distance, so that the nearest-first search may
    /// not stop at the first target farther than the best cost.
    virtual bool costsBelowDistance() const { return false; }
    /// Uses the fire attack when it pays: crowd people stand in its reach ahead, the fire
    /// button is shown, and the creature stands in a soldier zone (exposed). Never by default.
    virtual void fire(const Hunt& hunt, Moves& moves, int crowd, bool fireShown, bool exposed);
    /// Where to head for best.
    virtual Aim aim(const Hunt& hunt, const GameObject& best) const;
    /// The step before the axes are set, on the way to best; onlyGuarded: nothing but guarded
    /// people is left. Nothing by default.
    virtual void approach(const Hunt& hunt, Moves& moves, const GameObject& best, bool onlyGuarded);
    /// True while the creature must stand still whatever the target.
    virtual bool holdsStill() const { return false; }
    /// True when, at dist from its target, the creature only turns to face it.
    virtual bool facesOnly(float /*dist*/) const { return false; }
    /// Whether the creature runs backward for a heading error err (degrees); hold: it stands.
    virtual bool runsBackward(float err, bool hold);
    /// Lets go of whatever the tactics hold (the run is paused, over or between targets).
    virtual void letGo(Moves& moves, float now);

protected:
    /// A walker close by and off to the side (or any walker, when waylay is set) is cut off on
    /// the way to its next waypoint; any other target is headed for directly.
    static Aim cutOff(const Hunt& hunt, const GameObject& best, bool waylay);
};

/// The tactics of a creature kind.
std::unique_ptr<Tactics> makeTactics(LevelBot::Kind kind);

/// Signed angle in degrees from the creature's forward to dir about world up; positive turns
/// +z toward +x (the sense a positive "Horizontal" axis turns the creature).
float headingError(const Vec3& forward, const Vec3& dir);

}  // namespace jb::game::bot

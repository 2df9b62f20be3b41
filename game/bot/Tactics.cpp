#include "game/bot/Tactics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "game/world/MoveAiPointsScript.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game::bot {

namespace {

/// The snake keeps people this far away (its touch would swallow them uncounted).
constexpr float kSnakeStandOff = 13;
/// The snake's attack object appears 8 units ahead with a 30-unit radius.
constexpr float kSnakeFireReach = 27;
constexpr float kSnakeFireInterval = 1.3f;
/// The second dinosaur holds its bite within this ground distance of a person, for at most
/// kBiteHoldSeconds, then rests kBiteRestSeconds (a held bite freezes it).
constexpr float kBiteDistance = 2.5f;
constexpr float kBiteHoldSeconds = 0.35f;
constexpr float kBiteRestSeconds = 0.1f;
/// Units of distance a degree of turning is worth to the second dinosaur (25 units per second
/// forward, 40 degrees per second of turn).
constexpr float kTurnCost = 0.2f;
/// Nearer than this the crocodile goes for the walker itself rather than its next waypoint.
constexpr float kCrocChaseRange = 7;

/// The second dinosaur's speed (units per second) and turn rate (degrees per second).
constexpr float kDino2Speed = 25;
constexpr float kDino2Turn = 40;
/// Nearer than this a walker is taken to run (it runs within 20 units of the creature, and
/// it will be that close by the time it is met).
constexpr float kInterceptNear = 30;
/// How far ahead along a walker's waypoints a meeting point is looked for, and the step.
constexpr float kInterceptHorizon = 20;
constexpr float kInterceptStep = 0.2f;

/// The target the second dinosaur already follows keeps kKeepShare of its cost, less
/// kKeepTarget (units of distance).
constexpr float kKeepTarget = 15;
constexpr float kKeepShare = 0.75f;
/// Degrees past 90 at which the second dinosaur changes between running forward and backward.
constexpr float kBackMargin = 30;
/// A walker this near and this many degrees ahead is charged rather than waited for.
constexpr float kChargeRange = 12;
constexpr float kChargeAngle = 25;

/// True when a person at p touches the creature's solid box, or nearly (half a person's
/// width): the bite then meets it. A creature without a box uses kBiteDistance.
bool touches(const GameObject& creature, const Vec3& p) {
    const Vec3 me = creature.position();
    const Vec3 d(p.x - me.x, 0, p.z - me.z);
    const BoxCollider* box = nullptr;
    for (const auto& comp : creature.components())
        if (const auto* b = dynamic_cast<const BoxCollider*>(comp.get()); b && !b->isTrigger)
            box = b;
    if (box == nullptr) return glm::length(d) < kBiteDistance;
    Vec3 f = creature.forward();
    f.y = 0;
    if (glm::length(f) < 0.01f) return glm::length(d) < kBiteDistance;
    f = glm::normalize(f);
    const Vec3 right(f.z, 0, -f.x);
    constexpr float kReach = 0.3f;
    const Vec3 size = box->size;
    const Vec3 centre = box->center;
    const float x = glm::dot(d, right) - centre.x;
    const float z = glm::dot(d, f) - centre.z;
    return std::fabs(x) < 0.5f * size.x + kReach && std::fabs(z) < 0.5f * size.z + kReach;
}

/// Where the second dinosaur can meet a walker on its way: the first point of the walker's
/// waypoint chain that the creature reaches (turning on the spot, then running straight) no
/// later than the walker does, outside the soldier zones. A walker is far quicker to meet than
/// to chase: it keeps to its chain, so the creature waits on it and the walker comes into its jaws.
bool meetingPoint(const Hunt& hunt, const GameObject& t, const MoveAiPointsScript& walker,
                  Vec3& out, float* when = nullptr) {
    const Vec3& me = hunt.me;
    Vec3 pos = t.position();
    const float gap = glm::length(Vec3(pos.x - me.x, 0, pos.z - me.z));
    const float speed = gap < kInterceptNear
                            ? MoveAiPointsScript::kNearSpeed
                            : std::max(walker.speed, MoveAiPointsScript::kFarSpeed);
    const GameObject* wp = walker.target.get();
    for (float time = 0; time <= kInterceptHorizon && wp != nullptr; time += kInterceptStep) {
        const Vec3 d(pos.x - me.x, 0, pos.z - me.z);
        // It runs backward to what lies behind it, so it never turns more than 90 degrees.
        const float turn = std::fabs(headingError(hunt.fwd, d));
        const float need = std::min(turn, 180 - turn) / kDino2Turn + glm::length(d) / kDino2Speed;
        if (need <= time && !hunt.shotAt(pos)) {
            out = pos;
            if (when != nullptr) *when = time;
            return true;
        }
        // The walker's step along its chain.
        float move = speed * kInterceptStep;
        for (int hops = 0; move > 0 && wp != nullptr && hops < 8; ++hops) {
            const Vec3 w = wp->position();
            const Vec3 to(w.x - pos.x, 0, w.z - pos.z);
            const float len = glm::length(to);
            if (len > move) {
                pos += to * (move / len);
                break;
            }
            pos = Vec3(w.x, pos.y, w.z);
            move -= len;
            const auto* next = wp->getComponent<NextAiPointAssign>();
            wp = next != nullptr ? next->nextPoint.get() : nullptr;
        }
    }
    return false;
}

/// The first dinosaur eats people, soldiers and animals, and fires into a crowd.
class DinosaurTactics : public Tactics {
public:
    bool eats(int tagIndex) const override { return tagIndex <= 2; }
    void fire(const Hunt& hunt, Moves& moves, int crowd, bool fireShown, bool exposed) override {
        if (crowd >= LevelBot::kFireCrowd && fireShown && !exposed &&
            hunt.now - moves.lastFire > 1.0f)
            moves.fire(hunt.now);
    }
};

/// The crocodile eats people, animals and swimmers, never soldiers, and never fires. It is no
/// faster than a running walker: it waits on the walker's way instead of chasing it, unless
/// the walker is already at its jaws.
class CrocodileTactics : public Tactics {
public:
    bool eats(int tagIndex) const override { return tagIndex != 1; }
    Aim aim(const Hunt& hunt, const GameObject& best) const override {
        const Vec3 p = best.position();
        const bool waylay =
            glm::length(Vec3(p.x - hunt.me.x, 0, p.z - hunt.me.z)) > kCrocChaseRange;
        return cutOff(hunt, best, waylay);
    }
};

/// The snake's meals count nothing: it keeps people at a stand-off distance and kills them
/// with its fire attack only, a tap for every fire while someone is in the attack's reach.
class SnakeTactics : public Tactics {
public:
    bool eats(int tagIndex) const override { return tagIndex == 0; }
    float fireReach() const override { return kSnakeFireReach; }
    void fire(const Hunt& hunt, Moves& moves, int crowd, bool, bool) override {
        if (crowd >= 1 && hunt.now - moves.lastFire > kSnakeFireInterval) moves.fire(hunt.now);
    }
    // Close enough to fire, it faces its target without touching it.
    bool facesOnly(float dist) const override { return dist < kSnakeStandOff; }
};

/// The second dinosaur eats people only, while the bite key C is held against them. It runs
/// fast and turns slowly: it meets walkers on their way, ranks them by that meeting time,
/// keeps to the one it follows, and runs backward to what lies behind it.
class Dinosaur2Tactics : public Tactics {
public:
    bool eats(int tagIndex) const override { return tagIndex == 0; }

    // What a walker costs it is the time until it can meet it on its way (as distance run);
    // another person costs the turn.
    float targetCost(const Hunt& hunt, const Reachable& r) const override {
        float cost = r.distance;
        Vec3 meet;
        float when = 0;
        const auto* mover = r.target->getComponent<MoveAiPointsScript>();
        if (mover != nullptr && mover->enabled() &&
            meetingPoint(hunt, *r.target, *mover, meet, &when))
            cost = when * kDino2Speed;
        else
            cost += kTurnCost * std::fabs(headingError(hunt.fwd, Vec3(r.position.x - hunt.me.x, 0,
                                                                      r.position.z - hunt.me.z)));
        return cost;
    }
    // Flipping between two near walkers costs it a turn each time: it keeps to the one it is
    // meeting unless another is clearly cheaper.
    float chasedCost(float cost) const override { return cost * kKeepShare - kKeepTarget; }
    // A walker coming toward it can cost less than its distance.
    bool costsBelowDistance() const override { return true; }

    // It turns too slowly to chase a running walker: it meets it on its way, or charges one
    // coming at it head-on.
    Aim aim(const Hunt& hunt, const GameObject& best) const override {
        const auto* mover = best.getComponent<MoveAiPointsScript>();
        if (mover == nullptr || !mover->enabled()) return cutOff(hunt, best, false);
        Aim aim{best.position()};
        const Vec3 d(aim.point.x - hunt.me.x, 0, aim.point.z - hunt.me.z);
        const bool headOn =
            glm::length(d) < kChargeRange && std::fabs(headingError(hunt.fwd, d)) < kChargeAngle;
        Vec3 meet;
        if (!headOn && meetingPoint(hunt, best, *mover, meet)) {
            aim.point = meet;
            aim.ambush = true;
        }
        return aim;
    }

    // A meal hides the controls for 6 s: never start one where a soldier can shoot.
    void approach(const Hunt& hunt, Moves& moves, const GameObject& best,
                  bool onlyGuarded) override {
        const Vec3 at = best.position();
        const Vec3& me = hunt.me;
        bool underFire = false;
        if (!onlyGuarded)
            for (const LiveZone& z : hunt.zones)
                if (glm::length(Vec3(me.x - z.center.x, 0, me.z - z.center.z)) < z.radius + 3)
                    underFire = true;
        const bool touching = !underFire && touches(hunt.creature, at);
        const float now = hunt.now;
        // A held bite ends when held long enough or when the target is out of reach.
        if (biteHeld_ && (now - biteSince_ > kBiteHoldSeconds || !touching))
            holdBite(moves, false, now);
        else if (!biteHeld_ && touching && now >= biteRestUntil_)
            holdBite(moves, true, now);
    }
    // A held bite freezes it.
    bool holdsStill() const override { return biteHeld_; }

    // It runs backward as fast as forward: what lies behind it is reached backing up, its tail
    // turned toward it. Which way it runs changes only past a margin, or it would rock to and
    // fro at 90 degrees.
    bool runsBackward(float err, bool hold) override {
        if (!hold && std::fabs(err) > 90 + kBackMargin)
            backing_ = true;
        else if (hold || std::fabs(err) < 90 - kBackMargin)
            backing_ = false;
        return backing_;
    }
    void letGo(Moves& moves, float now) override { holdBite(moves, false, now); }

private:
    void holdBite(Moves& moves, bool hold, float now) {
        if (hold == biteHeld_) return;
        moves.hands->holdKey(Key::C, hold);
        if (hold) {
            biteSince_ = now;
        } else {
            biteRestUntil_ = now + kBiteRestSeconds;
        }
        biteHeld_ = hold;
    }

    bool biteHeld_ = false;
    bool backing_ = false;
    float biteSince_ = 0;
    float biteRestUntil_ = 0;
};

}  // namespace

float headingError(const Vec3& forward, const Vec3& dir) {
    const float a = std::atan2(forward.x, forward.z);
    const float b = std::atan2(dir.x, dir.z);
    float d = (b - a) * 180.0f / 3.14159265f;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

bool Hunt::shotAt(const Vec3& p) const {
    for (const LiveZone& z : zones)
        if (glm::length(Vec3(p.x - z.center.x, 0, p.z - z.center.z)) < z.radius + 3) return true;
    return false;
}

void Moves::fire(float now) {
    hands->tapKey(Key::H);
    lastFire = now;
    ++fireAttacks;
}

float Tactics::targetCost(const Hunt&, const Reachable& r) const {
    return r.distance;
}

void Tactics::fire(const Hunt&, Moves&, int, bool, bool) {}

Aim Tactics::aim(const Hunt& hunt, const GameObject& best) const {
    return cutOff(hunt, best, false);
}

void Tactics::approach(const Hunt&, Moves&, const GameObject&, bool) {}

bool Tactics::runsBackward(float, bool) {
    return false;
}

void Tactics::letGo(Moves&, float) {}

// A walker close by and off to the side circles the creature faster than it can turn (a walker
// that noticed the creature runs at 8 units per second round a small block): cut it off on the
// way to its next waypoint and wait there for it.
Aim Tactics::cutOff(const Hunt& hunt, const GameObject& best, bool waylay) {
    Aim aim{best.position()};
    const Vec3 p = aim.point;
    if (const Vec3 d(p.x - hunt.me.x, 0, p.z - hunt.me.z);
        waylay || (glm::length(d) < LevelBot::kAmbushRange &&
                   std::fabs(headingError(hunt.fwd, d)) > LevelBot::kAmbushAngle)) {
        const auto* walker = best.getComponent<MoveAiPointsScript>();
        if (const GameObject* wp =
                walker != nullptr && walker->enabled() ? walker->target.get() : nullptr) {
            const Vec3 w = wp->position();
            const Vec3 back(p.x - w.x, 0, p.z - w.z);
            const float len = glm::length(back);
            aim.point = len > 0.01f ? w + back * (std::min(3.0f, 0.5f * len) / len) : w;
            aim.ambush = true;
        }
    }
    return aim;
}

std::unique_ptr<Tactics> makeTactics(LevelBot::Kind kind) {
    switch (kind) {
        case LevelBot::Kind::Crocodile:
            return std::make_unique<CrocodileTactics>();
        case LevelBot::Kind::Snake:
            return std::make_unique<SnakeTactics>();
        case LevelBot::Kind::Dinosaur2:
            return std::make_unique<Dinosaur2Tactics>();
        case LevelBot::Kind::Dinosaur:
            break;
    }
    return std::make_unique<DinosaurTactics>();
}

}  // namespace jb::game::bot

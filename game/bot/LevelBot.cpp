#include "game/bot/LevelBot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/core/AppState.h"
#include "game/core/GameApp.h"
#include "game/core/GameManager.h"
#include "game/core/PickButtonClicked.h"
#include "game/world/MoveAiPointsScript.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game::bot {

namespace {

constexpr const char* kTargetTags[] = {"Human1", "ArmyMan", "Animal", "SwimingMan"};

/// The target tags (indices into kTargetTags) each creature can kill.
bool eats(LevelBot::Kind kind, int tagIndex) {
    switch (kind) {
        case LevelBot::Kind::Dinosaur:
            return tagIndex <= 2;
        case LevelBot::Kind::Crocodile:
            return tagIndex != 1;
        case LevelBot::Kind::Snake:
        case LevelBot::Kind::Dinosaur2:
            return tagIndex == 0;
    }
    return false;
}

LevelBot::Kind kindOf(const GameObject& creature) {
    if (creature.getComponentByTypeName("CrocodileController")) return LevelBot::Kind::Crocodile;
    if (creature.getComponentByTypeName("SnakeController")) return LevelBot::Kind::Snake;
    if (creature.getComponentByTypeName("DinoControllerScript")) return LevelBot::Kind::Dinosaur2;
    return LevelBot::Kind::Dinosaur;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

/// The snake keeps people this far away (its touch would swallow them uncounted).
constexpr float kSnakeStandOff = 13;
/// The snake's attack object appears 8 units ahead with a 30-unit radius.
constexpr float kSnakeFireReach = 27;
constexpr float kSnakeFireInterval = 1.3f;
/// The second dinosaur holds its bite within this ground distance of a person, for at most
/// kBiteHoldSeconds, then rests kBiteRestSeconds (a held bite freezes it).
constexpr float kBiteDistance = 2.5f;
/// Half-diagonal over half-side of a square zone.
constexpr float kCornerScale = 1.42f;
/// How far outside a soldier zone its push starts, and how hard it pushes at the zone's edge
/// (1: as much as the pull of the target).
constexpr float kZoneMargin = 8;
constexpr float kZoneRepel = 1.5f;
/// Units of distance a degree of turning is worth to the second dinosaur (25 units per second
/// forward, 40 degrees per second of turn).
constexpr float kTurnCost = 0.2f;
constexpr float kBiteHoldSeconds = 0.35f;
constexpr float kBiteRestSeconds = 0.1f;
/// Nearer than this the crocodile goes for the walker itself rather than its next waypoint.
constexpr float kCrocChaseRange = 7;

bool activeObject(const Ref<GameObject>& o) {
    return o && o->activeInHierarchy();
}

bool isUnder(const GameObject& obj, const GameObject& ancestor) {
    for (const GameObject* p = obj.parent(); p != nullptr; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

/// A target still on foot: it has a solid collider that is not going away (a seized or killed
/// body loses its collider) and it is not carried by the creature.
bool onFoot(const GameObject& t, const GameObject& creature) {
    if (isUnder(t, creature)) return false;
    for (const auto& comp : t.components())
        if (const auto* c = dynamic_cast<const Collider*>(comp.get()))
            if (!c->isTrigger && c->enabled() && !c->isBeingRemoved()) return true;
    return false;
}

/// Signed angle in degrees from the creature's forward to dir about world up; positive turns
/// +z toward +x (the sense a positive "Horizontal" axis turns the creature).
float headingError(const Vec3& forward, const Vec3& dir) {
    const float a = std::atan2(forward.x, forward.z);
    const float b = std::atan2(dir.x, dir.z);
    float d = (b - a) * 180.0f / 3.14159265f;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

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
/// later than the walker does, where blocked(point) is false. A walker is far quicker to meet than
/// to chase: it keeps to its chain, so the creature waits on it and the walker comes into its jaws.
template <class Blocked>
bool meetingPoint(const GameObject& t, const MoveAiPointsScript& walker, const Vec3& me,
                  const Vec3& fwd, const Blocked& blocked, Vec3& out, float* when = nullptr) {
    Vec3 pos = t.position();
    const float gap = glm::length(Vec3(pos.x - me.x, 0, pos.z - me.z));
    const float speed = gap < kInterceptNear
                            ? MoveAiPointsScript::kNearSpeed
                            : std::max(walker.speed, MoveAiPointsScript::kFarSpeed);
    const GameObject* wp = walker.target.get();
    for (float time = 0; time <= kInterceptHorizon && wp != nullptr; time += kInterceptStep) {
        const Vec3 d(pos.x - me.x, 0, pos.z - me.z);
        // It runs backward to what lies behind it, so it never turns more than 90 degrees.
        const float turn = std::fabs(headingError(fwd, d));
        const float need = std::min(turn, 180 - turn) / kDino2Turn + glm::length(d) / kDino2Speed;
        if (need <= time && !blocked(pos)) {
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

}  // namespace

const char* outcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Won:
            return "Level complete";
        case Outcome::Lost:
            return "Level failed";
        case Outcome::Unfinished:
            return "Level not finished";
        case Outcome::NotStarted:
            break;
    }
    return "Level not started";
}

namespace {

// The default hands: the engine's input layer and UI system, as keys and a pad would drive them.
class InputHands : public BotHands {
public:
    explicit InputHands(Engine& engine) : engine_(engine) {}
    void steer(Vec2 axes) override {
        if (Input* in = engine_.extension<Input>()) {
            in->setAxis("Horizontal", axes.x);
            in->setAxis("Vertical", axes.y);
        }
    }
    void letGo() override {
        if (Input* in = engine_.extension<Input>()) {
            in->clearAxis("Horizontal");
            in->clearAxis("Vertical");
        }
    }
    void holdKey(Key key, bool held) override {
        if (Input* in = engine_.extension<Input>()) held ? in->pressKey(key) : in->releaseKey(key);
    }
    void tapKey(Key key) override {
        if (Input* in = engine_.extension<Input>()) in->tapKey(key);
    }
    bool click(GameObject& widget) override {
        UiSystem* ui = engine_.extension<UiSystem>();
        return ui != nullptr && ui->clickObject(widget.path());
    }

private:
    Engine& engine_;
};

}  // namespace

LevelBot::LevelBot(Engine& engine, const BotOptions& options, BotHands* hands)
    : engine_(engine),
      options_(options),
      ownHands_(hands == nullptr ? std::make_unique<InputHands>(engine) : nullptr),
      hands_(hands == nullptr ? ownHands_.get() : hands) {}

LevelBot::~LevelBot() = default;

bool LevelBot::clickFirstButtonUnder(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->activeInHierarchy() && o->getComponent<Button>() != nullptr)
            return hands_->click(*o);
        for (std::size_t i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
    }
    return false;
}

void LevelBot::release() {
    holdBite(false, static_cast<float>(engine_.clock().time()));
    if (!axesHeld_) return;
    hands_->letGo();
    axesHeld_ = false;
}

void LevelBot::drive() {
    GameManager* gm = GameManager::instance(engine_);
    if (gm == nullptr) return;
    const float now = static_cast<float>(engine_.clock().time());
    // A click that did not take (a finger's tap can land before the panel takes it) is tried
    // again a second later, counted in real time: the panel may hold the game's time still.
    const double real = engine_.clock().unscaledTime();
    if (confirmedAt_ < 0 || (activeObject(gm->ObjectivePanel) && real - confirmTriedAt_ > 1)) {
        if (activeObject(gm->ObjectivePanel) && clickFirstButtonUnder(*gm->ObjectivePanel)) {
            if (confirmedAt_ < 0) confirmedAt_ = now;
            confirmTriedAt_ = real;
        }
        return;
    }
    if (options_.standStill || gm->isover) {
        release();
        return;
    }
    if (!sprintRequested_ && activeObject(gm->RunningBtn))
        sprintRequested_ = clickFirstButtonUnder(*gm->RunningBtn);
    if (!activeObject(gm->CFController)) {
        release();
        return;
    }
    if (!creature_ || !creature_->activeInHierarchy()) {
        creature_ = engine_.findWithTag("Player");
        if (creature_) kind_ = kindOf(*creature_);
    }
    GameObject* creature = creature_.get();
    if (creature == nullptr) {
        release();
        return;
    }
    steer(*creature);
}

void LevelBot::holdBite(bool hold, float now) {
    if (hold == biteHeld_) return;
    hands_->holdKey(Key::C, hold);
    if (hold) {
        biteSince_ = now;
    } else {
        biteRestUntil_ = now + kBiteRestSeconds;
    }
    biteHeld_ = hold;
}

// The level's targets are all placed by the scene and none is created during a run, so the scene
// is searched by tag once (a search is a walk over every object: done every frame it cost more
// than the rest of the game, and even twice a second it made the slowest frames). Entries that
// are removed, deactivated or no longer on foot drop out when they are read.
void LevelBot::scanTargets() {
    if (scannedLoad_ == engine_.sceneLoadCount()) return;
    scannedLoad_ = engine_.sceneLoadCount();
    targets_.clear();
    zones_.clear();
    for (std::size_t k = 0; k < std::size(kTargetTags); ++k)
        for (GameObject* t : engine_.findAllWithTag(kTargetTags[k])) {
            targets_.push_back({t->ref(), static_cast<int>(k)});
            if (k != 1) continue;
            for (Collider* c : t->getComponentsInChildren<Collider>()) {
                if (!c->isTrigger) continue;
                if (auto* sphere = dynamic_cast<SphereCollider*>(c))
                    zones_.push_back({t->ref(), Ref<Collider>(c), sphere->radius});
                else if (auto* box = dynamic_cast<BoxCollider*>(c))
                    zones_.push_back(
                        {t->ref(), Ref<Collider>(c), 0.5f * std::max(box->size->x, box->size->z)});
            }
        }
}

void LevelBot::steer(GameObject& creature) {
    const float now = static_cast<float>(engine_.clock().time());
    const Vec3 me = creature.position();
    const Vec3 fwd = creature.forward();

    scanTargets();
    if (setPiece(creature)) return;
    // Soldier zones still firing: their soldier is on foot and the zone is enabled.
    liveZones_.clear();
    for (const ZoneEntry& z : zones_) {
        const GameObject* s = z.soldier.get();
        const Collider* c = z.collider.get();
        if (s == nullptr || c == nullptr || !c->enabled() || !s->activeInHierarchy() ||
            s->isBeingRemoved() || !onFoot(*s, creature))
            continue;
        // A creature that cannot silence soldiers keeps clear of a square zone's corners too.
        const float r = eats(kind_, 1) ? z.radius : z.radius * kCornerScale;
        liveZones_.push_back({s, s->position(), r});
    }

    // The second dinosaur cannot eat under fire, so it meets walkers outside the zones.
    auto shotAt = [this](const Vec3& p) {
        for (const LiveZone& z : liveZones_)
            if (glm::length(Vec3(p.x - z.center.x, 0, p.z - z.center.z)) < z.radius + 3)
                return true;
        return false;
    };
    // The cost of a target is its distance plus kZonePenalty per soldier zone the way to it
    // crosses (a soldier's own zone does not count for it); a soldier whose zone the creature
    // stands in is eaten first. Penalties only add, so the targets are looked at nearest first
    // and the search stops at the first one farther away than the best cost so far.
    int crowd = 0;
    const Vec3 firePoint = me + fwd * 8.0f;
    reachable_.clear();
    for (const TargetEntry& te : targets_) {
        GameObject* t = te.target.get();
        if (t == nullptr || !eats(kind_, te.tagIndex) || !t->activeInHierarchy() ||
            t->isBeingRemoved() || !onFoot(*t, creature))
            continue;
        const Vec3 p = t->position();
        const float reach = kind_ == Kind::Snake ? kSnakeFireReach : kFireReach;
        if (te.tagIndex == 0 && glm::length(p - firePoint) < reach) ++crowd;
        reachable_.push_back({glm::length(Vec3(p.x - me.x, 0, p.z - me.z)), t, p, te.tagIndex});
    }
    std::sort(reachable_.begin(), reachable_.end(),
              [](const Reachable& a, const Reachable& b) { return a.distance < b.distance; });
    GameObject* best = nullptr;
    float bestCost = 1e30f;
    auto consider = [&](const Reachable& r) {
        auto it = givenUp_.find(r.target->name());
        if (it != givenUp_.end() && it->second > now) return;
        float cost = r.distance;
        // The second dinosaur runs fast and turns slowly: what a walker costs it is the time
        // until it can meet it on its way (as distance run); another person costs the turn.
        Vec3 meet;
        float when = 0;
        const auto* mover = r.target->getComponent<MoveAiPointsScript>();
        if (kind_ == Kind::Dinosaur2 && mover != nullptr && mover->enabled() &&
            meetingPoint(*r.target, *mover, me, fwd, shotAt, meet, &when))
            cost = when * kDino2Speed;
        else if (kind_ == Kind::Dinosaur2)
            cost += kTurnCost *
                    std::fabs(headingError(fwd, Vec3(r.position.x - me.x, 0, r.position.z - me.z)));
        // A creature that cannot eat soldiers is shot through a whole meal in a zone: it
        // leaves the people a soldier guards alone and goes round the zones.
        const bool guarded = !eats(kind_, 1);
        for (const LiveZone& z : liveZones_) {
            if (z.soldier == r.target) continue;
            // Guarded people come last, when nobody else is left.
            if (guarded && glm::length(r.position - z.center) < z.radius + 4) cost += 1000;
            if (groundSegmentDistance(me, r.position, z.center) < z.radius + 2)
                cost += guarded ? 3 * kZonePenalty : kZonePenalty;
        }
        if (r.tagIndex == 1)
            for (const LiveZone& z : liveZones_)
                if (z.soldier == r.target && glm::length(me - z.center) < z.radius + 1)
                    cost -= 1000;
        // The second dinosaur keeps to the walker it is meeting unless another is clearly
        // cheaper: flipping between two near ones costs it a turn each time.
        if (kind_ == Kind::Dinosaur2 && r.target->name() == chasing_)
            cost = cost * kKeepShare - kKeepTarget;
        if (cost < bestCost) {
            bestCost = cost;
            best = r.target;
        }
    };
    // Soldiers whose zone the creature stands in come first whatever their distance.
    for (const Reachable& r : reachable_)
        if (r.tagIndex == 1)
            for (const LiveZone& z : liveZones_)
                if (z.soldier == r.target && glm::length(me - z.center) < z.radius + 1) consider(r);
    for (const Reachable& r : reachable_) {
        // A walker coming toward the second dinosaur can cost less than its distance.
        if (r.distance >= bestCost && kind_ != Kind::Dinosaur2) break;
        consider(r);
    }
    if (best == nullptr || bestCost >= 1000)
        for (const Reachable& r : reachable_) consider(r);  // only guarded ones: the cheapest
    const std::vector<LiveZone>& zones = liveZones_;

    // The fire attack hides the controls for 5 s: never stand still that long under fire.
    bool exposed = false;
    for (const LiveZone& z : zones)
        if (glm::length(Vec3(me.x - z.center.x, 0, me.z - z.center.z)) < z.radius + 4)
            exposed = true;
    const bool fireShown = !touchControlState(engine_).bodyattackbtn;
    if (kind_ == Kind::Snake) {
        if (crowd >= 1 && now - lastFire_ > kSnakeFireInterval) {
            hands_->tapKey(Key::H);
            lastFire_ = now;
            ++fireAttacks_;
        }
    } else if (kind_ == Kind::Dinosaur && crowd >= kFireCrowd && fireShown && !exposed &&
               now - lastFire_ > 1.0f) {
        hands_->tapKey(Key::H);
        lastFire_ = now;
        ++fireAttacks_;
    }

    if (best == nullptr) {
        release();
        return;
    }
    if (best->name() != chasing_) {
        chasing_ = best->name();
        chaseSince_ = now;
    } else if (now - chaseSince_ > kChaseGiveUp) {
        givenUp_[chasing_] = now + kGiveUpSeconds;
        chasing_.clear();
    }

    // A walker close by and off to the side circles the creature faster than it can turn (a
    // walker that noticed the creature runs at 8 units per second round a small block): cut it
    // off on the way to its next waypoint and wait there for it.
    Vec3 p = best->position();
    bool ambush = false;
    // The crocodile is no faster than a running walker: it waits on the walker's way instead
    // of chasing it, unless the walker is already at its jaws.
    const bool waylay =
        kind_ == Kind::Crocodile && glm::length(Vec3(p.x - me.x, 0, p.z - me.z)) > kCrocChaseRange;
    // The second dinosaur turns too slowly to chase a running walker: it meets it on its way.
    if (const auto* mover = best->getComponent<MoveAiPointsScript>();
        kind_ == Kind::Dinosaur2 && mover != nullptr && mover->enabled()) {
        Vec3 meet;
        const Vec3 d(p.x - me.x, 0, p.z - me.z);
        // Coming at it head-on: charge it rather than wait.
        const bool headOn =
            glm::length(d) < kChargeRange && std::fabs(headingError(fwd, d)) < kChargeAngle;
        if (!headOn && meetingPoint(*best, *mover, me, fwd, shotAt, meet)) {
            p = meet;
            ambush = true;
        }
    } else if (const Vec3 d(p.x - me.x, 0, p.z - me.z);
               waylay ||
               (glm::length(d) < kAmbushRange && std::fabs(headingError(fwd, d)) > kAmbushAngle)) {
        const auto* walker = best->getComponent<MoveAiPointsScript>();
        if (const GameObject* wp =
                walker != nullptr && walker->enabled() ? walker->target.get() : nullptr) {
            const Vec3 w = wp->position();
            const Vec3 back(p.x - w.x, 0, p.z - w.z);
            const float len = glm::length(back);
            p = len > 0.01f ? w + back * (std::min(3.0f, 0.5f * len) / len) : w;
            ambush = true;
        }
    }
    Vec3 dir(p.x - me.x, 0, p.z - me.z);
    const float dist = glm::length(dir);
    // A creature that cannot silence soldiers is pushed off their zones on its way.
    // Only guarded people left: there is no way round, so it goes in.
    const bool onlyGuarded = bestCost >= 1000;
    if (!eats(kind_, 1) && !onlyGuarded && dist > 0.01f) {
        Vec3 steerTo = dir / dist;
        for (const LiveZone& z : zones) {
            const Vec3 away(me.x - z.center.x, 0, me.z - z.center.z);
            const float d = glm::length(away);
            const float edge = z.radius + kZoneMargin;
            if (d < 0.01f || d > edge) continue;
            steerTo += away / d * (kZoneRepel * (edge - d) / kZoneMargin);
        }
        if (glm::length(steerTo) > 0.01f) dir = glm::normalize(steerTo) * dist;
    }
    const float err = headingError(fwd, dir);
    if (kind_ == Kind::Dinosaur2) {
        const Vec3 at = best->position();
        // A meal hides the controls for 6 s: never start one where a soldier can shoot.
        bool underFire = false;
        if (!onlyGuarded)
            for (const LiveZone& z : zones)
                if (glm::length(Vec3(me.x - z.center.x, 0, me.z - z.center.z)) < z.radius + 3)
                    underFire = true;
        const bool touching = !underFire && touches(creature, at);
        // A held bite ends when held long enough or when the target is out of reach.
        if (biteHeld_ && (now - biteSince_ > kBiteHoldSeconds || !touching))
            holdBite(false, now);
        else if (!biteHeld_ && touching && now >= biteRestUntil_)
            holdBite(true, now);
    }
    // In the walker's way: let it come. A held bite freezes the second dinosaur. The snake, close
    // enough to fire, faces its target without touching it.
    setAxes(err, dist, (ambush && dist < 2.0f) || (kind_ == Kind::Dinosaur2 && biteHeld_),
            kind_ == Kind::Snake && dist < kSnakeStandOff);
}

void LevelBot::steerTo(const Vec3& me, const Vec3& fwd, const Vec3& p, bool waitHere) {
    const Vec3 dir(p.x - me.x, 0, p.z - me.z);
    const float dist = glm::length(dir);
    setAxes(headingError(fwd, dir), dist, waitHere && dist < 2.0f, false);
}

void LevelBot::setAxes(float err, float dist, bool hold, bool faceOnly) {
    // The second dinosaur turns slowly and runs backward as fast as forward: what lies behind
    // it is reached backing up, its tail turned toward it.
    // Which way it runs changes only past a margin, or it would rock to and fro at 90 degrees.
    const bool mayBack = kind_ == Kind::Dinosaur2 && !hold;
    if (mayBack && std::fabs(err) > 90 + kBackMargin)
        backing_ = true;
    else if (!mayBack || std::fabs(err) < 90 - kBackMargin)
        backing_ = false;
    const bool backward = backing_;
    if (backward) err = err > 0 ? err - 180 : err + 180;
    float h = std::clamp(err / 25.0f, -1.0f, 1.0f);
    float v = 1.0f;
    const float a = std::fabs(err);
    if (hold) {
        v = 0;
        h = 0;
    } else if (faceOnly || a > 100) {
        v = 0;  // turn on the spot
    } else if (a > 25) {
        // In a tight turn slow down so the turning circle fits inside the distance left.
        v = std::clamp(dist / 30.0f, 0.25f, 1.0f) * std::cos(a * 3.14159265f / 180.0f);
        v = std::max(v, 0.2f);
    }
    hands_->steer({h, backward ? -v : v});
    axesHeld_ = true;
}

bool LevelBot::setPiece(GameObject& creature) {
    if (scannedSetPieces_ != engine_.sceneLoadCount()) {
        scannedSetPieces_ = engine_.sceneLoadCount();
        pickButton_ = Ref<GameObject>();
        pickZones_.clear();
        destinations_.clear();
        thieves_.clear();
        engine_.forEachObject(
            [&](GameObject& o) {
                if (o.getComponent<PickButtonClicked>() != nullptr) pickButton_ = o.ref();
                if (o.compareTag("PickingPoint")) pickZones_.push_back(o.ref());
                if (o.compareTag("Destination")) destinations_.push_back(o.ref());
                if (o.compareTag("TheifPlayer")) thieves_.push_back(o.ref());
            },
            true);
    }
    if (activeObject(pickButton_)) {
        release();
        hands_->click(*pickButton_);
        return true;
    }
    const Vec3 me = creature.position();
    auto nearest = [&](const std::vector<Ref<GameObject>>& list) -> GameObject* {
        GameObject* best = nullptr;
        float bestDist = 1e30f;
        for (const Ref<GameObject>& r : list) {
            GameObject* o = r.get();
            if (o == nullptr || !o->activeInHierarchy()) continue;
            const float d = glm::length(o->position() - me);
            if (d < bestDist) {
                bestDist = d;
                best = o;
            }
        }
        return best;
    };
    auto goTo = [&](const Vec3& p, float reach) {
        if (glm::length(Vec3(p.x - me.x, 0, p.z - me.z)) < reach) {
            release();  // there: wait for whoever follows
            return;
        }
        steerTo(me, creature.forward(), p, false);
    };
    if (GameObject* goal = nearest(destinations_)) {
        goTo(goal->position(), kGoalReach);
        return true;
    }
    if (appState(engine_).TriggerSwitch.runningTask == 1)
        if (GameObject* zone = nearest(pickZones_)) {
            goTo(zone->position(), kGoalReach);
            return true;
        }
    if (GameObject* thief = nearest(thieves_)) {
        goTo(thief->position(), kWatchDistance);
        return true;
    }
    return false;
}

bool loadGameplayWith(GameApp& app, const std::string& want) {
    Engine& engine = app.engine();
    auto load = [&] {
        if (engine.loadScene("GamePlay") &&
            engine.sceneIndex("GamePlay") == engine.activeSceneIndex())
            return true;
        log::error("The gameplay scene could not be loaded");
        return false;
    };
    if (!load()) return false;
    if (want.empty()) return true;
    // The creature order is the scene's MainPlayers list, so a name is looked up there.
    const GameManager* gm = GameManager::instance(engine);
    const int count = gm != nullptr ? static_cast<int>(gm->MainPlayers.size()) : 0;
    int index = -1;
    if (std::all_of(want.begin(), want.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        want.size() < 4)
        index = std::stoi(want);
    for (int k = 0; k < count && index < 0; ++k) {
        const GameObject* o = gm->MainPlayers[static_cast<std::size_t>(k)].get();
        if (o != nullptr && equalsNoCase(o->name(), want)) index = k;
    }
    if (index < 0 || index >= count) {
        std::string names;
        for (int k = 0; k < count; ++k)
            if (const GameObject* o = gm->MainPlayers[static_cast<std::size_t>(k)].get())
                names += (names.empty() ? "" : ", ") + o->name();
        log::error("No creature '" + want + "' in the gameplay scene (0.." +
                   std::to_string(count - 1) + ": " + names + ")");
        return false;
    }
    app.state().gameData.SetCurrentGunIndex(index);
    return load();
}

BotResult playLevel(GameApp& app, const BotOptions& options) {
    BotResult result;
    Engine& engine = app.engine();
    app.state().globalConstant.selectedlevel = options.level;
    app.state().gameData.SetCurrentGunIndex(options.creature);
    if (!loadGameplayWith(app, options.creatureName)) return result;
    LevelBot bot(engine, options);
    float nextProgress = 0;
    auto report = [&](bool force) {
        if (options.progress == nullptr) return;
        const float t = static_cast<float>(engine.clock().time());
        if (!force && t < nextProgress) return;
        nextProgress = t + options.progressInterval;
        GameManager* gm = GameManager::instance(engine);
        char line[160];
        std::snprintf(line, sizeof line,
                      "\rtime %7.1f s | targets left %3d | health %6.1f | gold %6d   ", t,
                      gm != nullptr ? gm->ActualTarget : 0, GameManager::health(engine),
                      app.state().gameData.GetGold());
        *options.progress << line << std::flush;
    };
    result.outcome = Outcome::Unfinished;
    while (true) {
        GameManager* gm = GameManager::instance(engine);
        if (gm == nullptr) {
            log::error("The gameplay scene has no level controller");
            result.outcome = Outcome::NotStarted;
            break;
        }
        if (activeObject(gm->levelcomplete_panel)) {
            result.outcome = Outcome::Won;
            break;
        }
        if (activeObject(gm->levelfail_panel)) {
            result.outcome = Outcome::Lost;
            break;
        }
        if (engine.clock().time() > options.timeLimit) break;
        bot.drive();
        engine.tick(options.frameLength);
        ++result.frames;
        report(false);
    }
    report(true);
    if (options.progress != nullptr) *options.progress << "\n";
    GameManager* gm = GameManager::instance(engine);
    result.gameTime = static_cast<float>(engine.clock().time());
    if (result.outcome == Outcome::Won || result.outcome == Outcome::Lost)
        result.panelAt = result.gameTime;
    result.confirmedAt = bot.confirmedAt();
    result.targetsLeft = gm != nullptr ? gm->ActualTarget : 0;
    result.health = GameManager::health(engine);
    result.gold = app.state().gameData.GetGold();
    result.fireAttacks = bot.fireAttacks();
    result.stateHash = engine.stateHash();
    return result;
}

}  // namespace jb::game::bot

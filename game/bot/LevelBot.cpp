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
#include "game/app/GameApp.h"
#include "game/bot/Tactics.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/core/PickButtonClicked.h"
#include "game/world/CarAiScript.h"
#include "game/world/FollowsCreature.h"
#include "game/world/MoveAiPointsScript.h"
#include "game/world/MoveStreture.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game::bot {

namespace {

constexpr const char* kTargetTags[] = {"Human1", "ArmyMan", "Animal", "SwimingMan"};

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

/// Half-diagonal over half-side of a square zone.
constexpr float kCornerScale = 1.42f;
/// How far outside a soldier zone its push starts, and how hard it pushes at the zone's edge
/// (1: as much as the pull of the target).
constexpr float kZoneMargin = 8;
constexpr float kZoneRepel = 1.5f;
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

std::unique_ptr<BotHands> inputHands(Engine& engine) {
    return std::make_unique<InputHands>(engine);
}

LevelBot::LevelBot(Engine& engine, const BotOptions& options, BotHands* hands)
    : engine_(engine),
      options_(options),
      ownHands_(hands == nullptr ? std::make_unique<InputHands>(engine) : nullptr),
      hands_(hands == nullptr ? ownHands_.get() : hands),
      moves_(std::make_unique<Moves>()) {
    moves_->hands = hands_;
    for (Kind kind : {Kind::Dinosaur, Kind::Crocodile, Kind::Snake, Kind::Dinosaur2})
        tactics_.push_back(makeTactics(kind));
}

LevelBot::~LevelBot() = default;

int LevelBot::fireAttacks() const {
    return moves_->fireAttacks;
}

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
    if (current_ != nullptr) current_->letGo(*moves_, static_cast<float>(engine_.clock().time()));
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
        if (creature_) current_ = tactics_[static_cast<std::size_t>(kindOf(*creature_))].get();
    }
    GameObject* creature = creature_.get();
    if (creature == nullptr) {
        release();
        return;
    }
    steer(*creature);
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
    Tactics& tactics = *current_;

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
        const float r = tactics.eats(1) ? z.radius : z.radius * kCornerScale;
        liveZones_.push_back({s, s->position(), r});
    }
    const Hunt hunt{creature, me, fwd, now, liveZones_};

    // The cost of a target is its distance plus kZonePenalty per soldier zone the way to it
    // crosses (a soldier's own zone does not count for it); a soldier whose zone the creature
    // stands in is eaten first. Penalties only add, so the targets are looked at nearest first
    // and the search stops at the first one farther away than the best cost so far.
    int crowd = 0;
    const Vec3 firePoint = me + fwd * 8.0f;
    reachable_.clear();
    for (const TargetEntry& te : targets_) {
        GameObject* t = te.target.get();
        if (t == nullptr || !tactics.eats(te.tagIndex) || !t->activeInHierarchy() ||
            t->isBeingRemoved() || !onFoot(*t, creature))
            continue;
        const Vec3 p = t->position();
        if (te.tagIndex == 0 && glm::length(p - firePoint) < tactics.fireReach()) ++crowd;
        reachable_.push_back({glm::length(Vec3(p.x - me.x, 0, p.z - me.z)), t, p, te.tagIndex});
    }
    std::sort(reachable_.begin(), reachable_.end(),
              [](const Reachable& a, const Reachable& b) { return a.distance < b.distance; });
    GameObject* best = nullptr;
    float bestCost = 1e30f;
    // A creature that cannot eat soldiers is shot through a whole meal in a zone: it leaves the
    // people a soldier guards alone and goes round the zones.
    const bool guarded = !tactics.eats(1);
    auto consider = [&](const Reachable& r) {
        auto it = givenUp_.find(r.target->name());
        if (it != givenUp_.end() && it->second > now) return;
        float cost = tactics.targetCost(hunt, r);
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
        if (r.target->name() == chasing_) cost = tactics.chasedCost(cost);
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
        if (r.distance >= bestCost && !tactics.costsBelowDistance()) break;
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
    tactics.fire(hunt, *moves_, crowd, fireShown, exposed);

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

    const Aim aim = tactics.aim(hunt, *best);
    Vec3 dir(aim.point.x - me.x, 0, aim.point.z - me.z);
    const float dist = glm::length(dir);
    // A creature that cannot silence soldiers is pushed off their zones on its way.
    // Only guarded people left: there is no way round, so it goes in.
    const bool onlyGuarded = bestCost >= 1000;
    if (!tactics.eats(1) && !onlyGuarded && dist > 0.01f) {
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
    tactics.approach(hunt, *moves_, *best, onlyGuarded);
    // In the walker's way: let it come.
    setAxes(err, dist, (aim.ambush && dist < 2.0f) || tactics.holdsStill(),
            tactics.facesOnly(dist));
}

void LevelBot::steerTo(const Vec3& me, const Vec3& fwd, const Vec3& p, bool waitHere) {
    const Vec3 dir(p.x - me.x, 0, p.z - me.z);
    const float dist = glm::length(dir);
    setAxes(headingError(fwd, dir), dist, waitHere && dist < 2.0f, false);
}

void LevelBot::setAxes(float err, float dist, bool hold, bool faceOnly) {
    const bool backward = current_->runsBackward(err, hold);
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
        followers_.clear();
        engine_.forEachObject(
            [&](GameObject& o) {
                if (o.getComponent<PickButtonClicked>() != nullptr) pickButton_ = o.ref();
                if (o.getComponent<FollowsCreature>() != nullptr) followers_.push_back(o.ref());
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
    // A vehicle waiting for the creature (the escape's getaway car at its hideout) is fetched
    // first.
    for (const Ref<GameObject>& r : followers_) {
        GameObject* v = r.get();
        if (v == nullptr || !v->activeInHierarchy()) continue;
        const auto* f = v->getComponent<FollowsCreature>();
        if (f == nullptr || f->awake()) continue;
        goTo(v->position(), 0.5f * f->wakeRadius);
        return true;
    }
    // A following vehicle stops its gap short of the creature: the creature leads it onto a goal
    // by standing that far beyond the goal, on the vehicle's line to it.
    auto lead = [&](const Vec3& goal) {
        for (const Ref<GameObject>& r : followers_) {
            const GameObject* v = r.get();
            const auto* mover = v != nullptr ? v->getComponent<MoveStreture>() : nullptr;
            if (mover == nullptr || !v->activeInHierarchy() || mover->target.get() != &creature)
                continue;
            const Vec3 d(goal.x - v->position().x, 0, goal.z - v->position().z);
            const float dist = glm::length(d);
            if (dist < kGoalReach) return me;  // the vehicle is there
            return goal + d * (mover->stopDistance / dist);
        }
        return goal;
    };
    if (GameObject* goal = nearest(destinations_)) {
        goTo(lead(goal->position()), kGoalReach);
        return true;
    }
    if (appState(engine_).TriggerSwitch.runningTask == 1)
        if (GameObject* zone = nearest(pickZones_)) {
            goTo(lead(zone->position()), kGoalReach);
            return true;
        }
    if (GameObject* thief = nearest(thieves_)) {
        goTo(chaseAmbush(*thief, me), kGoalReach);
        return true;
    }
    return false;
}

// The police cars follow the creature, so it waits where the thief's car will pass and lets the
// thief drive into them: at the first point of the thief's loop ahead that the creature and
// every police car reach well before the thief does.
Vec3 LevelBot::chaseAmbush(const GameObject& thief, const Vec3& me) const {
    const auto* car = thief.getComponent<CarAiScript>();
    const GameObject* wp = car != nullptr ? car->target.get() : nullptr;
    if (wp == nullptr || car->speed <= 0) return thief.position();
    std::vector<std::pair<Vec3, float>> police;  // position, speed
    for (const Ref<GameObject>& r : followers_) {
        const GameObject* v = r.get();
        const auto* mover = v != nullptr ? v->getComponent<MoveStreture>() : nullptr;
        if (mover != nullptr && v->activeInHierarchy() && mover->speed > 0)
            police.emplace_back(v->position(), mover->speed);
    }
    auto ground = [](const Vec3& a, const Vec3& b) {
        return glm::length(Vec3(a.x - b.x, 0, a.z - b.z));
    };
    Vec3 pos = thief.position();
    float along = 0;
    const GameObject* first = wp;
    for (int hops = 0; wp != nullptr && hops < 8; ++hops) {
        const Vec3 w = wp->position();
        along += ground(pos, w);
        pos = w;
        float ready = ground(me, w) / kChaseWalk;
        for (const auto& [p, speed] : police) ready = std::max(ready, ground(p, w) / speed);
        if (ready + kChaseLead < along / car->speed) return w;
        const auto* next = wp->getComponent<NextAiPointAssign>();
        wp = next != nullptr ? next->nextPoint.get() : nullptr;
        if (wp == first) break;
    }
    return first->position();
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

BotResult playLevel(GameApp& app, const BotOptions& options, BotHands* hands) {
    BotResult result;
    Engine& engine = app.engine();
    app.state().globalConstant.selectedlevel = options.level;
    app.state().gameData.SetCurrentGunIndex(options.creature);
    if (!loadGameplayWith(app, options.creatureName)) return result;
    LevelBot bot(engine, options, hands);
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

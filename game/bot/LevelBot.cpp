#include "game/bot/LevelBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

namespace jb::game::bot {

namespace {

constexpr const char* kTargetTags[] = {"Human1", "ArmyMan", "Animal"};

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

LevelBot::LevelBot(Engine& engine, const BotOptions& options)
    : engine_(engine), options_(options) {}

bool LevelBot::clickFirstButtonUnder(GameObject& root) {
    UiSystem* ui = engine_.extension<UiSystem>();
    if (ui == nullptr) return false;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->activeInHierarchy() && o->getComponent<Button>() != nullptr)
            return ui->clickObject(o->path());
        for (std::size_t i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
    }
    return false;
}

void LevelBot::release() {
    if (!axesHeld_) return;
    if (Input* in = engine_.extension<Input>()) {
        in->clearAxis("Horizontal");
        in->clearAxis("Vertical");
    }
    axesHeld_ = false;
}

void LevelBot::drive() {
    GameManager* gm = GameManager::instance(engine_);
    if (gm == nullptr) return;
    const float now = static_cast<float>(engine_.clock().time());
    if (confirmedAt_ < 0) {
        if (activeObject(gm->ObjectivePanel) && clickFirstButtonUnder(*gm->ObjectivePanel))
            confirmedAt_ = now;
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
    if (!creature_ || !creature_->activeInHierarchy()) creature_ = engine_.findWithTag("Player");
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
    Input* in = engine_.extension<Input>();
    if (in == nullptr) return;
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
        liveZones_.push_back({s, s->position(), z.radius});
    }

    // The cost of a target is its distance plus kZonePenalty per soldier zone the way to it
    // crosses (a soldier's own zone does not count for it); a soldier whose zone the creature
    // stands in is eaten first. Penalties only add, so the targets are looked at nearest first
    // and the search stops at the first one farther away than the best cost so far.
    int crowd = 0;
    const Vec3 firePoint = me + fwd * 8.0f;
    reachable_.clear();
    for (const TargetEntry& te : targets_) {
        GameObject* t = te.target.get();
        if (t == nullptr || !t->activeInHierarchy() || t->isBeingRemoved() || !onFoot(*t, creature))
            continue;
        const Vec3 p = t->position();
        if (te.tagIndex == 0 && glm::length(p - firePoint) < kFireReach) ++crowd;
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
        for (const LiveZone& z : liveZones_) {
            if (z.soldier == r.target) continue;
            if (groundSegmentDistance(me, r.position, z.center) < z.radius + 2)
                cost += kZonePenalty;
        }
        if (r.tagIndex == 1)
            for (const LiveZone& z : liveZones_)
                if (z.soldier == r.target && glm::length(me - z.center) < z.radius + 1)
                    cost -= 1000;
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
        if (r.distance >= bestCost) break;
        consider(r);
    }
    const std::vector<LiveZone>& zones = liveZones_;

    // The fire attack hides the controls for 5 s: never stand still that long under fire.
    bool exposed = false;
    for (const LiveZone& z : zones)
        if (glm::length(Vec3(me.x - z.center.x, 0, me.z - z.center.z)) < z.radius + 4)
            exposed = true;
    const bool fireShown = !touchControlState(engine_).bodyattackbtn;
    if (crowd >= kFireCrowd && fireShown && !exposed && now - lastFire_ > 1.0f) {
        in->tapKey(Key::H);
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
    if (const Vec3 d(p.x - me.x, 0, p.z - me.z);
        glm::length(d) < kAmbushRange && std::fabs(headingError(fwd, d)) > kAmbushAngle) {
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
    steerTo(me, fwd, p, ambush);
}

void LevelBot::steerTo(const Vec3& me, const Vec3& fwd, const Vec3& p, bool waitHere) {
    Input* in = engine_.extension<Input>();
    if (in == nullptr) return;
    const Vec3 dir(p.x - me.x, 0, p.z - me.z);
    const float dist = glm::length(dir);
    const float err = headingError(fwd, dir);
    float h = std::clamp(err / 25.0f, -1.0f, 1.0f);
    float v = 1.0f;
    const float a = std::fabs(err);
    if (waitHere && dist < 2.0f) {
        v = 0;  // in its way: let it come
        h = 0;
    } else if (a > 100) {
        v = 0;  // behind: turn on the spot
    } else if (a > 25) {
        // In a tight turn slow down so the turning circle fits inside the distance left.
        v = std::clamp(dist / 30.0f, 0.25f, 1.0f) * std::cos(a * 3.14159265f / 180.0f);
        v = std::max(v, 0.2f);
    }
    in->setAxis("Horizontal", h);
    in->setAxis("Vertical", v);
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
        if (UiSystem* ui = engine_.extension<UiSystem>()) ui->clickObject(pickButton_->path());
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

BotResult playLevel(GameApp& app, const BotOptions& options) {
    BotResult result;
    Engine& engine = app.engine();
    app.state().globalConstant.selectedlevel = options.level;
    if (!engine.loadScene("GamePlay") ||
        engine.sceneIndex("GamePlay") != engine.activeSceneIndex()) {
        log::error("The bot could not load the gameplay scene");
        return result;
    }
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

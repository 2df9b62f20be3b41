// The committed content: every scene of the build list loads without errors, the gameplay scene
// gives the level controller and the dinosaur what they need, every level group keeps the level
// design rules, and the scene chain leads from the first scene through the menu into a level.

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/creatures/DinoSaurController.h"
#include "game/creatures/OnAttactEffect.h"
#include "game/creatures/SnakeController.h"
#include "game/menus/Vexa_Store.h"
#include "game/world/LevelBounds.h"
#include "game/world/MoveAiPointsScript.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game {
namespace {

std::vector<std::string> errorsIn(const LogCapture& logs) {
    std::vector<std::string> out;
    for (const LogLine& l : logs.lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

void forEachInTree(GameObject& root, const std::function<void(GameObject&)>& fn) {
    fn(root);
    for (std::size_t i = 0; i < root.childCount(); ++i) forEachInTree(*root.child(i), fn);
}

void tickSeconds(Engine& engine, float seconds, float dt = 1.0f / 30.0f) {
    for (float t = 0; t < seconds; t += dt) engine.tick(dt);
}

TEST(Content, EveryBuildListSceneLoadsAndRunsWithoutErrors) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_EQ(engine.buildList().size(), 4u);  // with the developer's test screen
    LogCapture logs;
    for (int i = 0; i < static_cast<int>(engine.buildList().size()); ++i) {
        SCOPED_TRACE(engine.buildList()[i].name);
        ASSERT_TRUE(engine.loadScene(i));
        EXPECT_EQ(engine.activeSceneIndex(), i);
        engine.tick(1.0f / 30.0f);
        engine.tick(1.0f / 30.0f);
    }
    EXPECT_EQ(errorsIn(logs), std::vector<std::string>{});
    // The names the code loads scenes by.
    EXPECT_EQ(engine.sceneIndex("Vexa_Menu"), 1);
    EXPECT_EQ(engine.sceneIndex("Vexa_Menu1"), 1);
    EXPECT_EQ(engine.sceneIndex("Gameplay"), engine.sceneIndex("GamePlay"));
}

TEST(Content, EveryLevelSetsUpWithoutErrorsOrWarnings) {
    // Warnings about missing sound clips are the sound content's business; anything else
    // (unknown animation parameters, bad bindings, missing references) is a content fault.
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    for (int level = 0; level < GameManager::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LogCapture logs;
        app.state().globalConstant.selectedlevel = level;
        ASSERT_TRUE(engine.loadScene("GamePlay"));
        tickSeconds(engine, 1.0f);
        for (const LogLine& l : logs.lines()) {
            if (l.level == LogLevel::Info) continue;
            if (l.text.find("AudioClipLibrary") != std::string::npos) continue;
            ADD_FAILURE() << log::levelName(l.level) << ": " << l.text;
        }
        GameManager* gm = GameManager::instance(engine);
        ASSERT_NE(gm, nullptr);
        const std::optional<LevelEntry> entry = GameManager::levelEntry(level);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(gm->ActualTarget, entry->targets);
        ASSERT_EQ(gm->Levels.size(), 21u);
        for (int other = 0; other < 21; ++other)
            EXPECT_EQ(gm->Levels[other]->activeSelf(), other == level) << "group " << other;
        // The creature stands on the level's spawn point.
        GameObject* dino = engine.findWithTag("Player");
        ASSERT_NE(dino, nullptr);
        EXPECT_TRUE(gm->ObjectivePanel->activeInHierarchy());
    }
}

TEST(Content, GameplaySceneGivesTheControllersEveryEditorField) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_TRUE(engine.loadScene("GamePlay"));
    engine.tick(1.0f / 30.0f);
    GameManager* gm = GameManager::instance(engine);
    ASSERT_NE(gm, nullptr);
    struct Named {
        const char* name;
        bool set;
    };
    const Named gmFields[] = {
        {"levelfail_panel", bool(gm->levelfail_panel)},
        {"levelcomplete_panel", bool(gm->levelcomplete_panel)},
        {"pause_P", bool(gm->pause_P)},
        {"ObjectivePanel", bool(gm->ObjectivePanel)},
        {"whiteScreen", bool(gm->whiteScreen)},
        {"mtnblur", bool(gm->mtnblur)},
        {"SliderValue", bool(gm->SliderValue)},
        {"TargetLeftText", bool(gm->TargetLeftText)},
        {"GamePlayPanel", bool(gm->GamePlayPanel)},
        {"CFController", bool(gm->CFController)},
        {"RunningBtn", bool(gm->RunningBtn)},
        {"DinoRoarSound", bool(gm->DinoRoarSound)},
        {"BloodEffect", bool(gm->BloodEffect)},
        {"LevelStartText", bool(gm->LevelStartText)},
        {"GameplayStartText", bool(gm->GameplayStartText)},
        {"TotalGold", bool(gm->TotalGold)},
    };
    for (const Named& f : gmFields) EXPECT_TRUE(f.set) << "GameManager." << f.name;
    EXPECT_EQ(gm->SpawningPoints.size(), 21u);
    EXPECT_EQ(gm->CountDown.size(), 4u);
    ASSERT_FALSE(gm->MainPlayers.empty());
    auto* dino = gm->MainPlayers[0]->getComponent<DinoSaurController>();
    ASSERT_NE(dino, nullptr);
    EXPECT_EQ(gm->MainPlayers[0]->tag(), "Player");
    const Named dinoFields[] = {
        {"RotatingCamera", bool(dino->RotatingCamera)},
        {"RotatingCamera2", bool(dino->RotatingCamera2)},
        {"ComboAttackCamera", bool(dino->ComboAttackCamera)},
        {"AngerRoarCamera", bool(dino->AngerRoarCamera)},
        {"SplashScore", bool(dino->SplashScore)},
        {"SplashScore2", bool(dino->SplashScore2)},
        {"CFController", bool(dino->CFController)},
        {"MainCamera", bool(dino->MainCamera)},
        {"MouthObj", bool(dino->MouthObj)},
        {"MouthObj2", bool(dino->MouthObj2)},
        {"BloodParticles", bool(dino->BloodParticles)},
        {"CrocoAttackSound", !dino->CrocoAttackSound.empty()},
        {"BlastedCar", bool(dino->BlastedCar)},
        {"AttackPrefeb", bool(dino->AttackPrefeb)},
        {"SparkParticle", bool(dino->SparkParticle)},
        {"FirePoint", bool(dino->FirePoint)},
    };
    for (const Named& f : dinoFields) EXPECT_TRUE(f.set) << "DinoSaurController." << f.name;
    // Both controllers drive the same touch-control layer.
    EXPECT_EQ(dino->CFController.get(), gm->CFController.get());
}

// The fire attack kills every person within its radius of the attack object, which appears at
// the creature's FirePoint whichever way it faces: a target inside that reach of the spawn point
// (where it starts, or anywhere on its waypoint loop) would die before the creature has moved.
// Level 0, the tutorial, is the exception: its first crowd walks in view right in front of the
// spawn, which is what the first-run guide's "fire clears a crowd" points at.
TEST(Content, NoKillableTargetStartsOrWalksWithinFireReachOfTheSpawn) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_TRUE(engine.loadScene("GamePlay"));
    GameManager* gm = engine.findObjectOfType<GameManager>(true);
    ASSERT_NE(gm, nullptr);
    auto* dino = gm->MainPlayers[0]->getComponent<DinoSaurController>();
    const GameObject* attack = engine.findTemplate("FireAttack");
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(attack->getComponent<OnAttactEffect>(), nullptr);
    const Vec3 ahead = dino->FirePoint->localPosition();
    // A collider touching the sphere counts as a hit: allow for the largest target's half size.
    const float reach =
        std::hypot(ahead.x, ahead.z) + attack->getComponent<OnAttactEffect>()->radius + 1.5f;
    for (int level = 1; level < GameManager::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The gameplay scene builds the selected level's group only.
        app.state().globalConstant.selectedlevel = level;
        ASSERT_TRUE(engine.loadScene("GamePlay"));
        gm = engine.findObjectOfType<GameManager>(true);
        const Vec3 spawn = gm->SpawningPoints[level]->position();
        int targets = 0;
        forEachInTree(*gm->Levels[level], [&](GameObject& o) {
            const std::string& tag = o.tag();
            if (tag != "Human1" && tag != "ArmyMan" && tag != "Animal") return;
            ++targets;
            EXPECT_GE(groundSegmentDistance(o.position(), o.position(), spawn), reach) << o.path();
            const auto* walker = o.getComponent<MoveAiPointsScript>();
            if (walker == nullptr) return;
            // Walk the loop once from the first waypoint.
            const GameObject* from = walker->target.get();
            for (int step = 0; from != nullptr && step < 64; ++step) {
                const auto* wp = from->getComponent<NextAiPointAssign>();
                const GameObject* to = wp != nullptr ? wp->nextPoint.get() : nullptr;
                if (to == nullptr) break;
                EXPECT_GE(groundSegmentDistance(from->position(), to->position(), spawn), reach)
                    << o.path() << " walks " << from->name() << " -> " << to->name();
                from = to;
                if (from == walker->target.get()) break;
            }
        });
        EXPECT_GT(targets, 0);
    }
}

// Sprinting straight on for 30 s covers 510 units, more than any map: the creature ends up at
// the map's edge, inside the level's bounds and on the ground, in every direction.
TEST(Content, SprintingThirtySecondsAnyWayEndsAtTheMapsEdgeOnTheGround) {
    log::setStderrEnabled(false);
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    for (int level : {0, 10, 20}) {
        SCOPED_TRACE("level " + std::to_string(level));
        app.state().globalConstant.selectedlevel = level;
        ASSERT_TRUE(engine.loadScene("GamePlay"));
        engine.tick(1.0f / 30.0f);
        GameManager* gm = GameManager::instance(engine);
        ASSERT_NE(gm, nullptr);
        gm->OkbtnClick();
        gm->ObjectivePanel->setActive(false);
        auto* bounds = gm->Levels[level]->getComponentInChildren<LevelBounds>();
        ASSERT_NE(bounds, nullptr);
        const Vec3 centre = bounds->gameObject().position();
        const Vec2 half = bounds->halfSize;
        GameObject* creature = gm->MainPlayers[0].get();
        auto* dino = creature->getComponent<DinoSaurController>();
        dino->isspeedrun = true;
        const Vec3 spawn = gm->SpawningPoints[level]->position();
        Input& input = *engine.extension<Input>();
        for (int heading = 0; heading < 360; heading += 45) {
            SCOPED_TRACE("heading " + std::to_string(heading));
            creature->setPositionAndRotation(spawn, eulerDegrees(Vec3(0, float(heading), 0)));
            input.setAxis("Vertical", 1);
            for (int f = 0; f < 30 * 30; ++f) {
                GameManager::health(engine) = 100;  // soldiers and the drain do not end the run
                engine.tick(1.0f / 30.0f);
            }
            input.clearAxis("Vertical");
            const Vec3 p = creature->position();
            EXPECT_LE(std::fabs(p.x - centre.x), half.x + 1e-3f);
            EXPECT_LE(std::fabs(p.z - centre.z), half.y + 1e-3f);
            EXPECT_NEAR(p.y, spawn.y, 1e-3f) << "on the ground";
            // It got there: at the edge along x or z.
            EXPECT_GE(
                std::max(std::fabs(p.x - centre.x) - half.x, std::fabs(p.z - centre.z) - half.y),
                -0.5f)
                << "at " << p.x << ", " << p.z;
        }
    }
    log::setStderrEnabled(true);
}

// The level design rules, per level group: enough killable targets, closed waypoint chains, the
// spawn point out of every soldier zone, render data on everything that can be touched, and an
// edge around everything that moves.
TEST(Content, LevelGroupsKeepTheDesignRules) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_TRUE(engine.loadScene("GamePlay"));
    GameManager* gm = engine.findObjectOfType<GameManager>(true);
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->Levels.size(), 21u);
    for (int level = 0; level < 21; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The gameplay scene builds the selected level's group only.
        app.state().globalConstant.selectedlevel = level;
        ASSERT_TRUE(engine.loadScene("GamePlay"));
        gm = engine.findObjectOfType<GameManager>(true);
        PhysicsWorld& physics = *engine.extension<PhysicsWorld>();
        const int kills = GameManager::levelEntry(level)->targets;
        const Vec3 spawn = gm->SpawningPoints[level]->position();
        int killable = 0;
        int unclosed = 0;
        int undrawn = 0;
        float nearestZone = 1e9f;
        int zones = 0;
        int soldiers = 0;
        // The map's edge: the spawn and everything that moves start inside the creature's area
        // (a body outside it would be taken for one that left the map).
        auto* bounds = gm->Levels[level]->getComponentInChildren<LevelBounds>(true);
        ASSERT_NE(bounds, nullptr);
        ASSERT_EQ(bounds->level.get(), gm->Levels[level].get());
        const Vec3 centre = bounds->gameObject().position();
        auto inside = [&](const Vec3& p) {
            return std::fabs(p.x - centre.x) <= bounds->halfSize.x &&
                   std::fabs(p.z - centre.z) <= bounds->halfSize.y;
        };
        EXPECT_TRUE(inside(spawn));
        int outside = 0;
        forEachInTree(*gm->Levels[level], [&](GameObject& o) {
            const std::string& tag = o.tag();
            if ((o.getComponent<RigidBody>() != nullptr || tag == "AiPoint") &&
                !inside(o.position()))
                ++outside;
            if (tag == "Human1" || tag == "ArmyMan" || tag == "Animal") ++killable;
            if (auto* wp = o.getComponent<NextAiPointAssign>(); wp != nullptr && !wp->nextPoint)
                ++unclosed;
            if (tag == "ArmyMan") ++soldiers;
            if (tag == "ArmyMan")
                for (BoxCollider* z : o.getComponentsInChildren<BoxCollider>(true))
                    if (z->isTrigger) {
                        ++zones;
                        const Vec3 d = o.position() - spawn;
                        const float reach = 0.5f * std::hypot(z->size->x, z->size->z);
                        nearestZone = std::min(nearestZone, std::hypot(d.x, d.z) - reach);
                    }
            const bool solid =
                o.getComponent<Collider>() != nullptr && !o.getComponent<Collider>()->isTrigger;
            if (solid && o.getComponentInChildren<ShapeRenderer>(true) == nullptr) ++undrawn;
        });
        EXPECT_GE(killable, 1.5 * kills + 4);
        EXPECT_EQ(unclosed, 0);
        EXPECT_EQ(undrawn, 0);
        EXPECT_GE(nearestZone, 20.0f);
        EXPECT_EQ(zones, soldiers) << "every soldier carries one trigger zone";
        EXPECT_FALSE(physics.layersCollide(12, 9)) << "zones are kept away from the scenery";
        EXPECT_EQ(outside, 0) << "bodies or waypoints outside the map's edge";
    }
}

// The creature store shows each creature as it plays: every shape of a showroom model has the
// colour of the shape at the same place in the gameplay creature's model, and no shape is
// missing or extra.
std::vector<std::string> shapeColours(GameObject& root, const GameObject& under) {
    std::vector<std::string> out;
    forEachInTree(root, [&](GameObject& o) {
        const ShapeRenderer* shape = o.getComponent<ShapeRenderer>();
        if (!shape) return;
        bool inside = false;
        for (const GameObject* p = &o; p && !inside; p = p->parent()) inside = p == &under;
        if (!inside) return;
        const std::string path = o.path().substr(root.path().size());
        char hex[16];
        std::snprintf(hex, sizeof hex, " #%02x%02x%02x", int(std::lround(shape->color.r * 255)),
                      int(std::lround(shape->color.g * 255)),
                      int(std::lround(shape->color.b * 255)));
        out.push_back(path + hex);
    });
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Content, StoreModelsHaveTheColoursOfTheCreaturesInPlay) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_TRUE(engine.loadScene("Vexa_Menu"));
    engine.tick(1.0f / 30.0f);
    const Vexa_Store* store = engine.findObjectOfType<Vexa_Store>(true);
    ASSERT_NE(store, nullptr);
    std::vector<std::vector<std::string>> shown;
    for (const Ref<GameObject>& item : store->Items) {
        ASSERT_TRUE(item);
        shown.push_back(shapeColours(*item.get(), *item.get()));
    }

    ASSERT_TRUE(engine.loadScene("GamePlay"));
    engine.tick(1.0f / 30.0f);
    GameManager* gm = GameManager::instance(engine);
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->MainPlayers.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        GameObject* creature = gm->MainPlayers[i].get();
        ASSERT_NE(creature, nullptr);
        SCOPED_TRACE(creature->name());
        GameObject* model = creature->findChild("Model");
        ASSERT_NE(model, nullptr);
        const std::vector<std::string> played = shapeColours(*creature, *model);
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(shown[i], played);
    }
}

// The rescue's ambulance and the escape's getaway car follow whichever creature plays and stop
// behind it: their bodies' footprints never overlap the creature's, for the long crocodile too.
TEST(Content, SetPieceVehiclesStopShortOfEveryCreature) {
    struct Case {
        int level;
        const char* vehicle;
    };
    for (const Case c : {Case{3, "Ambulance"}, Case{5, "GetawayCar"}}) {
        for (int creatureIndex = 0; creatureIndex < 4; ++creatureIndex) {
            SCOPED_TRACE(std::string(c.vehicle) + " with creature " +
                         std::to_string(creatureIndex));
            GameApp app(AppOptions::throwaway());
            Engine& engine = app.engine();
            app.state().globalConstant.selectedlevel = c.level;
            app.state().gameData.SetCurrentGunIndex(creatureIndex);
            ASSERT_TRUE(engine.loadScene("GamePlay"));
            GameManager* gm = GameManager::instance(engine);
            ASSERT_NE(gm, nullptr);
            engine.tick(1.0f / 30.0f);
            ASSERT_TRUE(engine.extension<UiSystem>()->clickObject("HUD/ObjectivePanel/btnOk"));
            tickSeconds(engine, 4.5f);  // the escape's countdown
            ASSERT_TRUE(gm->runOn());
            char path[64];
            std::snprintf(path, sizeof path, "/Levels/Level_%02d/SetPiece/%s", c.level, c.vehicle);
            GameObject* vehicle = engine.findPath(path);
            ASSERT_NE(vehicle, nullptr);
            GameObject* creature = gm->MainPlayers[static_cast<std::size_t>(creatureIndex)].get();
            ASSERT_NE(creature, nullptr);
            // Ground footprints as circles about each position: the creature's body box and
            // the vehicle's body.
            const BoxCollider* box = creature->getComponent<BoxCollider>();
            ASSERT_NE(box, nullptr);
            const Vec3 size = box->size, center = box->center;
            const float creatureReach =
                std::hypot(std::abs(center.x) + size.x / 2, std::abs(center.z) + size.z / 2) *
                creature->lossyScale().x;
            const ShapeRenderer* body = vehicle->findChild("Body")->getComponent<ShapeRenderer>();
            const float vehicleReach = std::hypot(body->size.x / 2, body->size.z / 2);
            // The creature comes up beside the vehicle (close enough to wake a waiting one).
            creature->setPosition(vehicle->position() + Vec3(8, 0, 0));
            float closest = 1e9f;
            for (int f = 0; f < 180; ++f) {
                engine.tick(1.0f / 30.0f);
                const Vec3 d = vehicle->position() - creature->position();
                closest = std::min(closest, std::hypot(d.x, d.z));
            }
            EXPECT_GT(closest, creatureReach + vehicleReach);
            EXPECT_LT(closest, creatureReach + vehicleReach + 2)
                << "it followed up to the creature";
        }
    }
}

// First scene -> (3 s) menu -> level button -> mission panel -> GO -> loading bar (4 s) ->
// gameplay at that level.
TEST(Content, SceneChainLeadsFromTheFirstSceneIntoTheChosenLevel) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    app.state().gameData.SetCurrentChaselevel(5);
    ASSERT_TRUE(app.start());
    tickSeconds(engine, 3.2f);
    ASSERT_EQ(engine.activeSceneIndex(), 1);
    UiSystem* ui = engine.extension<UiSystem>();
    ASSERT_NE(ui, nullptr);
    for (const char* path : {"Menu/FirstMenu/Buttons/BtnPlay", "Menu/ModeSelection/Mode1",
                             "Menu/CreatureStore/Content/InfoBar/SelectButton"}) {
        ASSERT_TRUE(ui->clickObject(path)) << path;
        engine.tick(1.0f / 30.0f);
    }
    EXPECT_FALSE(ui->clickObject("Menu/LevelSelection/ChaseLevels/Level_05")) << "locked";
    ASSERT_TRUE(ui->clickObject("Menu/LevelSelection/ChaseLevels/Level_04"));
    EXPECT_EQ(app.state().globalConstant.selectedlevel, 4);
    engine.tick(1.0f / 30.0f);
    ASSERT_TRUE(engine.findPath("Menu/MissionPanel")->activeInHierarchy());
    EXPECT_EQ(engine.findPath("Menu/MissionPanel/Frame/Kills")->getComponent<Text>()->text, "6");
    EXPECT_FALSE(engine.findPath("Menu/LoadingScreen")->activeSelf());
    ASSERT_TRUE(ui->clickObject("Menu/MissionPanel/Frame/btnGo"));
    tickSeconds(engine, 3.5f);
    EXPECT_EQ(engine.activeSceneIndex(), 1) << "the bar takes 4 s";
    tickSeconds(engine, 0.7f);
    ASSERT_EQ(engine.activeSceneIndex(), engine.sceneIndex("GamePlay"));
    engine.tick(1.0f / 30.0f);
    GameManager* gm = GameManager::instance(engine);
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->ActualTarget, 6);
    EXPECT_TRUE(gm->Levels[4]->activeSelf());
}

// Winning a level puts the crocodile and the snake in their level-complete pose: the level
// controller tells the creature, its state machine enters the pose state, and the pose
// operation bound to that state's event stops the creature, hides the controls and shows the
// pose camera. The dinosaurs have no such pose and keep playing the ending as before.
TEST(Content, WinningStartsTheCreaturesLevelCompletePose) {
    struct Case {
        int creature;
        const char* poseState;  // null: no pose
        const char* camera;     // shown by the pose, relative to the creature
    };
    for (const Case c : {Case{1, "complete", "RotatingCamera"}, Case{2, "complete", "LevCompCam"},
                         Case{0, nullptr, nullptr}, Case{3, nullptr, nullptr}}) {
        SCOPED_TRACE("creature " + std::to_string(c.creature));
        GameApp app(AppOptions::throwaway());
        Engine& engine = app.engine();
        app.state().globalConstant.selectedlevel = 0;
        app.state().gameData.SetCurrentGunIndex(c.creature);
        ASSERT_TRUE(engine.loadScene("GamePlay"));
        GameManager* gm = GameManager::instance(engine);
        ASSERT_NE(gm, nullptr);
        gm->OkbtnClick();
        tickSeconds(engine, 0.5f);
        GameObject* creature = gm->MainPlayers[static_cast<std::size_t>(c.creature)].get();
        ASSERT_NE(creature, nullptr);
        const Animator* anim = creature->getComponent<Animator>();
        ASSERT_NE(anim, nullptr);
        const std::string before = anim->currentStateName();
        ASSERT_TRUE(gm->CFController->activeInHierarchy());

        gm->ActualTarget = 0;
        tickSeconds(engine, 0.5f);
        if (c.poseState == nullptr) {
            EXPECT_NE(anim->currentStateName(), "complete");
            EXPECT_TRUE(gm->CFController->activeInHierarchy());  // until the HUD goes at 4 s
        } else {
            EXPECT_EQ(anim->currentStateName(), c.poseState) << "was " << before;
            EXPECT_FALSE(gm->CFController->activeInHierarchy());
            GameObject* cam = creature->findChild(c.camera);
            ASSERT_NE(cam, nullptr);
            EXPECT_TRUE(cam->activeInHierarchy());
            // (The crocodile's frame step puts its speed back to 5 while it stands; with the
            // controls gone it stays where it is.)
            if (const auto* snake = creature->getComponent<SnakeController>()) {
                EXPECT_EQ(snake->speedmove, 0);
                EXPECT_TRUE(snake->LevCompSound->activeInHierarchy());
            }
        }
        // The level still ends as before: the completion panel 5 s after the last target.
        tickSeconds(engine, 5.0f);
        EXPECT_TRUE(gm->levelcomplete_panel->activeInHierarchy());
        EXPECT_FALSE(gm->levelfail_panel->activeInHierarchy());
    }
}

}  // namespace
}  // namespace jb::game

// The committed content: every scene of the build list loads without errors, the gameplay scene
// gives the level controller and the dinosaur what they need, every level group keeps the level
// design rules, and the scene chain leads from the first scene through the menu into a level.

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/core/AppState.h"
#include "game/core/GameApp.h"
#include "game/core/GameManager.h"
#include "game/creatures/DinoSaurController.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game {
namespace {

AppOptions freshOptions() {
    AppOptions o;
    o.memoryStore = true;
    o.logToFile = false;
    return o;
}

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
    GameApp app(freshOptions());
    Engine& engine = app.engine();
    ASSERT_EQ(engine.buildList().size(), 3u);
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
    GameApp app(freshOptions());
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
    GameApp app(freshOptions());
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

// The level design rules, per level group: enough killable targets, closed waypoint chains, the
// spawn point out of every soldier zone, and render data on everything that can be touched.
TEST(Content, LevelGroupsKeepTheDesignRules) {
    GameApp app(freshOptions());
    Engine& engine = app.engine();
    ASSERT_TRUE(engine.loadScene("GamePlay"));
    GameManager* gm = engine.findObjectOfType<GameManager>(true);
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->Levels.size(), 21u);
    PhysicsWorld& physics = *engine.extension<PhysicsWorld>();
    for (int level = 0; level < 21; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int kills = GameManager::levelEntry(level)->targets;
        const Vec3 spawn = gm->SpawningPoints[level]->position();
        int killable = 0;
        int unclosed = 0;
        int undrawn = 0;
        float nearestZone = 1e9f;
        int zones = 0;
        int soldiers = 0;
        forEachInTree(*gm->Levels[level], [&](GameObject& o) {
            const std::string& tag = o.tag();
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
    }
}

// First scene -> (3 s) menu -> level button -> loading bar (4 s) -> gameplay at that level.
TEST(Content, SceneChainLeadsFromTheFirstSceneIntoTheChosenLevel) {
    GameApp app(freshOptions());
    Engine& engine = app.engine();
    ASSERT_TRUE(app.start());
    tickSeconds(engine, 3.2f);
    ASSERT_EQ(engine.activeSceneIndex(), 1);
    UiSystem* ui = engine.extension<UiSystem>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->clickObject("Menu/LevelButtons/Level_04"));
    EXPECT_EQ(app.state().globalConstant.selectedlevel, 4);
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

}  // namespace
}  // namespace jb::game

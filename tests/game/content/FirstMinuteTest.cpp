// The first minute of play and the world around the camera, on the committed content: level 0's
// first crowd in view of the spawn, the first-run guide (shown once, changing nothing), the
// pointer to the nearest target, the objective that fits creature and level, buildings in every
// level that stop the camera (never inside one, simulation untouched) and the ground drawn
// however far its centre is.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderView.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/GameApp.h"
#include "game/camera/CameraSmoothFollowWithRotation.h"
#include "game/core/AppState.h"
#include "game/core/FirstRunGuide.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/TargetPointer.h"

namespace jb::game {
namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr int kSightLayer = 13;

void forEachInTree(GameObject& root, const std::function<void(GameObject&)>& fn) {
    fn(root);
    for (std::size_t i = 0; i < root.childCount(); ++i) forEachInTree(*root.child(i), fn);
}

void tickSeconds(Engine& engine, float seconds) {
    for (float t = 0; t < seconds; t += kDt) engine.tick(kDt);
}

/// Loads the gameplay scene at a level with a creature; confirm presses the objective's OK.
GameManager* startLevel(GameApp& app, int level, int creature = 0, bool confirm = true) {
    app.state().globalConstant.selectedlevel = level;
    app.state().gameData.SetCurrentGunIndex(creature);
    Engine& engine = app.engine();
    if (!engine.loadScene("GamePlay")) return nullptr;
    engine.tick(kDt);
    GameManager* gm = GameManager::instance(engine);
    if (gm != nullptr && confirm) {
        gm->OkbtnClick();
        gm->ObjectivePanel->setActive(false);
    }
    return gm;
}

Camera& mainCamera(Engine& engine) {
    return *engine.find("/MainCamera")->getComponent<Camera>();
}

TEST(FirstMinute, LevelZerosFirstCrowdWalksInFrontOfTheSpawnBigOnScreen) {
    GameApp app(AppOptions::throwaway());
    GameManager* gm = startLevel(app, 0);
    ASSERT_NE(gm, nullptr);
    Engine& engine = app.engine();
    tickSeconds(engine, 0.5f);  // the follow camera has settled behind the creature
    const CameraView view = makeCameraView(mainCamera(engine), 1280.0f / 720.0f);
    const Vec3 spawn = gm->SpawningPoints[0]->position();
    int inView = 0;
    std::vector<GameObject*> targets = engine.findAllWithTag("Human1");
    for (GameObject* a : engine.findAllWithTag("Animal")) targets.push_back(a);
    for (GameObject* p : targets) {
        const Vec3 at = p->position();
        if (glm::length(Vec3(at.x - spawn.x, 0, at.z - spawn.z)) > 30) continue;
        Vec2 foot, head;
        float d0 = 0, d1 = 0;
        ASSERT_TRUE(view.project(at, foot, d0)) << p->path();
        ASSERT_TRUE(view.project(at + Vec3(0, 1.8f, 0), head, d1)) << p->path();
        const bool onScreen = foot.x > 0 && foot.x < 1 && foot.y > 0 && head.y < 1;
        if (onScreen && (head.y - foot.y) * 720 >= 25) ++inView;
    }
    // The level needs two: at least that many stand in view at the start, 25 px tall or more.
    EXPECT_GE(inView, 2);
}

/// What a level run did, frame by frame, under one fixed input.
struct Trace {
    std::vector<Vec3> creature;
    std::vector<float> health;
    std::vector<int> targets;
    std::vector<bool> over;
    std::vector<int> guideSteps;
};

Trace playScripted(GameApp& app) {
    Trace t;
    Engine& engine = app.engine();
    GameManager* gm = startLevel(app, 0, 0, false);
    if (gm == nullptr) return t;
    auto* guide = engine.findObjectOfType<FirstRunGuide>(true);
    tickSeconds(engine, 1.0f);  // the objective panel up: no drain, no guide
    t.health.push_back(GameManager::health(engine));
    t.guideSteps.push_back(guide ? guide->step() : -99);
    gm->OkbtnClick();
    gm->ObjectivePanel->setActive(false);
    Input& input = *engine.extension<Input>();
    for (int f = 0; f < 30 * 40; ++f) {
        input.setAxis("Vertical", f < 30 * 20 ? 1.0f : 0.0f);
        // Straight at the crowd ahead, then weaving about.
        input.setAxis("Horizontal", f < 30 * 3 ? 0.0f : ((f / 90) % 2 ? 0.4f : -0.4f));
        engine.tick(kDt);
        t.creature.push_back(gm->MainPlayers[0]->position());
        t.health.push_back(GameManager::health(engine));
        t.targets.push_back(gm->ActualTarget);
        t.over.push_back(gm->isover);
        t.guideSteps.push_back(guide ? guide->step() : -99);
    }
    return t;
}

// The guide is an overlay: a first run with it and a later run without it go exactly alike (the
// drain from the confirmation, the kills, the ending), and it shows on the first run only.
TEST(FirstMinute, TheFirstRunGuideShowsOnceAndChangesNothingElse) {
    log::setStderrEnabled(false);
    GameApp first(AppOptions::throwaway());
    ASSERT_EQ(first.state().gameData.store().getInt(prefkeys::kFirstRunGuide, 0), 0);
    const Trace guided = playScripted(first);
    ASSERT_FALSE(guided.creature.empty());
    EXPECT_EQ(guided.guideSteps.front(), -1) << "nothing behind the objective panel";
    EXPECT_EQ(guided.guideSteps[1], 0) << "steer, from the confirmation";
    bool sawEat = false, sawFire = false;
    for (int s : guided.guideSteps) {
        sawEat = sawEat || s == 1;
        sawFire = sawFire || s == 2;
    }
    EXPECT_TRUE(sawEat);
    EXPECT_TRUE(sawFire);
    EXPECT_EQ(guided.guideSteps.back(), 3);
    EXPECT_EQ(first.state().gameData.store().getInt(prefkeys::kFirstRunGuide, 0), 1);
    // The hints are not in the way of a touch or click.
    Engine& engine = first.engine();
    auto* guide = engine.findObjectOfType<FirstRunGuide>(true);
    ASSERT_NE(guide, nullptr);
    for (const Ref<GameObject>* hint : {&guide->steerHint, &guide->eatHint, &guide->fireHint}) {
        GameObject* h = hint->get();
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(h->getComponent<Image>()->raycastTarget) << h->path();
        EXPECT_FALSE(h->activeSelf()) << h->path() << " gone once the guide is done";
    }

    GameApp later(AppOptions::throwaway());
    later.state().gameData.store().setInt(prefkeys::kFirstRunGuide, 1);
    const Trace plain = playScripted(later);
    for (int s : plain.guideSteps) EXPECT_EQ(s, 3) << "no guide after the first run";
    EXPECT_EQ(guided.creature, plain.creature);
    EXPECT_EQ(guided.health, plain.health);
    EXPECT_EQ(guided.targets, plain.targets);
    EXPECT_EQ(guided.over, plain.over);
    EXPECT_LT(guided.targets.back(), 2) << "the scripted walk eats someone";
    log::setStderrEnabled(true);
}

TEST(FirstMinute, ThePointerShowsTheWayOnlyWhileNoTargetIsInView) {
    GameApp app(AppOptions::throwaway());
    GameManager* gm = startLevel(app, 0, 0, false);
    ASSERT_NE(gm, nullptr);
    Engine& engine = app.engine();
    auto* pointer = engine.findObjectOfType<TargetPointer>(true);
    ASSERT_NE(pointer, nullptr);
    GameObject* shown = pointer->pointer.get();
    ASSERT_NE(shown, nullptr);
    tickSeconds(engine, 0.5f);
    EXPECT_FALSE(shown->activeSelf()) << "not behind the objective panel";
    gm->OkbtnClick();
    gm->ObjectivePanel->setActive(false);
    tickSeconds(engine, 0.5f);
    EXPECT_FALSE(shown->activeSelf()) << "the first crowd is in view";
    EXPECT_EQ(pointer->pointedAt(), nullptr);

    // In a corner of the map facing out, every target is behind: the pointer points at the
    // nearest one, low on screen.
    GameObject& creature = *gm->MainPlayers[0];
    const Vec3 at(52, 0, 52);
    creature.setPositionAndRotation(at, eulerDegrees(Vec3(0, 45, 0)));
    tickSeconds(engine, 3.0f);  // the camera swings round behind it
    ASSERT_TRUE(shown->activeSelf());
    ASSERT_NE(pointer->pointedAt(), nullptr);
    const GameObject* nearest = nullptr;
    float best = 1e9f;
    std::vector<GameObject*> all = engine.findAllWithTag("Human1");
    for (GameObject* a : engine.findAllWithTag("Animal")) all.push_back(a);
    for (GameObject* t : all) {
        const float d = glm::length(Vec3(t->position().x - at.x, 0, t->position().z - at.z));
        if (d < best) best = d, nearest = t;
    }
    EXPECT_EQ(pointer->pointedAt(), nearest);
    const std::string text = shown->getComponent<Text>()->text;
    EXPECT_NE(text.find(" m"), std::string::npos) << text;
    EXPECT_GT(shown->getComponent<RectTransform>()->anchorMin.y, 0.5f) << "behind: low on screen";

    // Facing the map again, targets come into view and it goes.
    creature.setEulerAngles(Vec3(0, 225, 0));
    tickSeconds(engine, 3.0f);
    EXPECT_FALSE(shown->activeSelf());
}

TEST(FirstMinute, TheObjectiveSaysWhatCountsForTheCreatureAndTheLevel) {
    struct Case {
        int level, creature;
        const char* key;
        bool soldiersLine;
    };
    // Level 0 has no soldiers, level 2 has one; creature 2 is the snake, 3 the second dinosaur.
    const Case cases[] = {
        {0, 0, "ObjectiveTargetsCalm", false},  {2, 0, "ObjectiveTargets", true},
        {0, 1, "ObjectiveTargetsCalm", false},  {0, 2, "ObjectiveSnake", false},
        {2, 2, "ObjectiveSnakeSoldiers", true}, {2, 3, "ObjectivePeopleSoldiers", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " creature " +
                     std::to_string(c.creature));
        GameApp app(AppOptions::throwaway());
        GameManager* gm = startLevel(app, c.level, c.creature, false);
        ASSERT_NE(gm, nullptr);
        Text* text = gm->ObjectiveText.get();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->localizationKey(), c.key);
        EXPECT_EQ(text->text.find("Soldiers shoot back") != std::string::npos, c.soldiersLine)
            << text->text;
        EXPECT_NE(text->text.find(std::to_string(gm->ActualTarget)), std::string::npos)
            << text->text;
        EXPECT_EQ(text->text.find("{0}"), std::string::npos);
        if (c.creature == 2) {
            EXPECT_NE(text->text.find("only fire counts"), std::string::npos);
        }
    }
}

// Every level has buildings (a town is not an empty grid), each with a collider on the sight
// layer, which meets no layer of the simulation.
TEST(FirstMinute, EveryLevelHasBuildingsThatOnlyTheCameraSees) {
    GameApp app(AppOptions::throwaway());
    Engine& engine = app.engine();
    ASSERT_TRUE(engine.loadScene("GamePlay"));
    GameManager* gm = engine.findObjectOfType<GameManager>(true);
    ASSERT_NE(gm, nullptr);
    PhysicsWorld& physics = *engine.extension<PhysicsWorld>();
    for (int k = 0; k < Camera::kLayerCount; ++k)
        EXPECT_FALSE(physics.layersCollide(kSightLayer, k)) << "layer " << k;
    auto* cam = engine.find("/MainCamera")->getComponent<CameraSmoothFollowWithRotation>();
    EXPECT_EQ(cam->obstacleLayer, kSightLayer);
    // A load builds the selected level's group only: each level is loaded in turn.
    for (int level = 0; level < GameManager::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        app.state().globalConstant.selectedlevel = level;
        ASSERT_TRUE(engine.loadScene("GamePlay"));
        gm = engine.findObjectOfType<GameManager>(true);
        ASSERT_NE(gm, nullptr);
        int blocks = 0;
        forEachInTree(*gm->Levels[level], [&](GameObject& o) {
            if (o.layer() == kSightLayer && o.getComponent<BoxCollider>() != nullptr) ++blocks;
        });
        EXPECT_GE(blocks, 8);
    }
}

/// Positions of everything but the camera rig, after a run with or without the clear line.
std::vector<Vec3> worldAfterWalk(int obstacleLayer) {
    GameApp app(AppOptions::throwaway());
    GameManager* gm = startLevel(app, 17);
    if (gm == nullptr) return {};
    Engine& engine = app.engine();
    engine.find("/MainCamera")->getComponent<CameraSmoothFollowWithRotation>()->obstacleLayer =
        obstacleLayer;
    Input& input = *engine.extension<Input>();
    input.setAxis("Vertical", 1);
    for (int f = 0; f < 30 * 12; ++f) {
        input.setAxis("Horizontal", (f / 60) % 2 ? 0.5f : -0.5f);
        engine.tick(kDt);
    }
    std::vector<Vec3> out;
    forEachInTree(*gm->Levels[17], [&](GameObject& o) { out.push_back(o.position()); });
    out.push_back(gm->MainPlayers[0]->position());
    return out;
}

// Walking a town of towers: the camera never ends up inside a building, and pulling it in
// changes nothing in the simulation.
TEST(FirstMinute, TheCameraNeverSitsInsideABuildingAndChangesNothingElse) {
    log::setStderrEnabled(false);
    GameApp app(AppOptions::throwaway());
    GameManager* gm = startLevel(app, 17);
    ASSERT_NE(gm, nullptr);
    Engine& engine = app.engine();
    PhysicsWorld& physics = *engine.extension<PhysicsWorld>();
    GameObject& camObj = *engine.find("/MainCamera");
    GameObject& creature = *gm->MainPlayers[0];
    const Vec3 spawn = gm->SpawningPoints[17]->position();
    int checked = 0, pulled = 0;
    for (int ix = -3; ix <= 3; ++ix)
        for (int iz = -3; iz <= 3; ++iz)
            for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
                const Vec3 at = spawn + Vec3(ix * 19.0f, 0, iz * 19.0f);
                creature.setPositionAndRotation(at, eulerDegrees(Vec3(0, yaw, 0)));
                tickSeconds(engine, 1.5f);
                GameManager::health(engine) = 100;
                const Vec3 target = creature.position() + Vec3(0, 2, 0);
                auto inSight = [&](const Vec3& p) {
                    for (Collider* c : physics.overlapSphere(p, 0.2f))
                        if (c->gameObject().layer() == kSightLayer) return true;
                    return false;
                };
                if (inSight(target)) continue;  // the creature itself walked into a building
                ++checked;
                EXPECT_FALSE(inSight(camObj.position()))
                    << "camera inside a building, creature at " << at.x << ", " << at.z;
                if (glm::length(camObj.position() - target) < 14) ++pulled;
            }
    EXPECT_GT(checked, 100);
    EXPECT_GT(pulled, 5) << "towers stood in the way somewhere";
    EXPECT_EQ(worldAfterWalk(kSightLayer), worldAfterWalk(-1));
    log::setStderrEnabled(true);
}

// On the biggest map, the camera in a far corner still draws the ground under it.
TEST(FirstMinute, TheGroundIsDrawnFromEveryCornerOfTheBiggestMap) {
    GameApp app(AppOptions::throwaway());
    GameManager* gm = startLevel(app, 20);
    ASSERT_NE(gm, nullptr);
    Engine& engine = app.engine();
    GameObject* surface = nullptr;
    forEachInTree(*gm->Levels[20], [&](GameObject& o) {
        if (o.name() == "Ground" && o.parent() != nullptr && o.parent()->name() == "Ground")
            for (std::size_t i = 0; i < o.childCount(); ++i)
                if (o.child(i)->getComponent<ShapeRenderer>()) surface = o.child(i);
    });
    ASSERT_NE(surface, nullptr);
    auto* follow = engine.find("/MainCamera")->getComponent<CameraSmoothFollowWithRotation>();
    follow->setEnabled(false);  // placed by hand below
    GameObject& camObj = *engine.find("/MainCamera");
    RenderList list;
    for (Vec3 corner : {Vec3(165, 7, 165), Vec3(-165, 7, 165), Vec3(165, 7, -165)}) {
        camObj.setPosition(corner);
        camObj.lookAt(Vec3(corner.x * 0.9f, 0, corner.z * 0.9f));
        buildRenderList(engine, RenderSettings{}, list);
        ASSERT_FALSE(list.passes.empty());
        bool drawn = false;
        for (const DrawRef& r : list.passes[0].visible)
            drawn = drawn || &list.items[r.item].renderer->gameObject() == surface;
        EXPECT_TRUE(drawn) << "at " << corner.x << ", " << corner.z;
    }
}

}  // namespace
}  // namespace jb::game

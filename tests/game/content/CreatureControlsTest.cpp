// Each creature in the committed gameplay scene: it shows only the controls it reads and the keys
// press only those; the dinosaur's roar shows its camera and plays its sound; the snake knocks the
// props of a real level while the dinosaur still finds them bodiless; the crocodile grows and
// shrinks by the same amounts at any frame rate.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"
#include "game/core/GameManager.h"
#include "game/creatures/CrocodileController.h"
#include "game/creatures/DinoSaurController.h"
#include "game/creatures/SnakeController.h"

namespace jb::game {
namespace {

void tickSeconds(Engine& engine, float seconds, float dt = 1.0f / 30.0f) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine.tick(dt);
}

/// Loads `level` with creature number `creature` and confirms the objective.
GameManager* startRun(GameApp& app, int creature, int level = 0, float dt = 1.0f / 30.0f) {
    app.state().globalConstant.selectedlevel = level;
    app.state().gameData.SetCurrentGunIndex(creature);
    if (!app.engine().loadScene("GamePlay")) return nullptr;
    app.engine().tick(dt);
    GameManager* gm = GameManager::instance(app.engine());
    if (gm == nullptr) return nullptr;
    gm->OkbtnClick();
    gm->ObjectivePanel->setActive(false);  // as the panel's own button binding does
    app.engine().tick(dt);
    return gm;
}

const TouchButton* buttonFor(const GameManager& gm, const char* key) {
    const auto* layer = gm.CFController->getComponent<TouchControls>();
    if (layer == nullptr) return nullptr;
    for (const Ref<GameObject>& z : layer->zones)
        if (const auto* b = z ? z->getComponent<TouchButton>() : nullptr; b && b->key == key)
            return b;
    return nullptr;
}

TEST(CreatureControls, EachCreatureShowsOnlyTheControlsItReadsAndKeysFollow) {
    struct Case {
        int creature;
        bool fire, bite, run, roar;
    };
    for (const Case c : {Case{0, true, false, true, true}, Case{1, false, true, true, false},
                         Case{2, true, false, false, false}, Case{3, false, true, false, false}}) {
        SCOPED_TRACE("creature " + std::to_string(c.creature));
        log::setStderrEnabled(false);
        GameApp app(AppOptions::throwaway());
        Engine& engine = app.engine();
        GameManager* gm = startRun(app, c.creature);
        ASSERT_NE(gm, nullptr);
        Input& input = *engine.extension<Input>();
        const TouchButton* fire = buttonFor(*gm, "H");
        const TouchButton* bite = buttonFor(*gm, "C");
        ASSERT_NE(fire, nullptr);
        ASSERT_NE(bite, nullptr);
        auto expectShown = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(fire->reporting(), c.fire);
            EXPECT_EQ(bite->reporting(), c.bite);
            EXPECT_EQ(gm->RunningBtn->activeInHierarchy(), c.run);
            EXPECT_EQ(gm->DinoRoarSound->activeInHierarchy(), c.roar);
        };
        expectShown("after the objective");
        gm->gameplayBtnClick("btnPause");
        engine.tick(1.0f / 30.0f);
        gm->gameplayBtnClick("btnResume");
        engine.tick(1.0f / 30.0f);
        expectShown("after a pause");

        // The bite key holds the bite button only where there is one.
        input.pressKey(Key::C);
        engine.tick(1.0f / 30.0f);
        EXPECT_EQ(input.key(Key::C), c.bite);
        input.releaseKey(Key::C);
        engine.tick(1.0f / 30.0f);

        // The roar key: the dinosaur's roar camera and sound for 2 s; any other creature's view
        // stays where it is.
        GameObject* mainCamera = engine.findPath("MainCamera");
        GameObject* roarCamera = engine.findPath("Dinosaur/AngerRoarCamera");
        GameObject* roarSound = engine.findPath("Dinosaur/RoarSound");
        ASSERT_NE(mainCamera, nullptr);
        ASSERT_NE(roarCamera, nullptr);
        ASSERT_NE(roarSound, nullptr);
        input.tapKey(Key::F);
        tickSeconds(engine, 0.2f);
        EXPECT_EQ(mainCamera->activeInHierarchy(), !c.roar);
        EXPECT_EQ(roarCamera->activeInHierarchy(), c.roar);
        EXPECT_EQ(roarSound->getComponent<AudioSource>()->isPlaying(), c.roar);
        tickSeconds(engine, 2.0f);
        EXPECT_TRUE(mainCamera->activeInHierarchy());
        EXPECT_FALSE(roarCamera->activeInHierarchy());

        // The run key presses the run button: the sprint of a creature that has one.
        GameObject& creature = *gm->MainPlayers[static_cast<std::size_t>(c.creature)];
        input.tapKey(Key::R);
        tickSeconds(engine, 0.1f);
        if (const auto* dino = creature.getComponent<DinoSaurController>()) {
            EXPECT_TRUE(dino->isspeedrun);
        }
        if (const auto* croc = creature.getComponent<CrocodileController>()) {
            EXPECT_TRUE(croc->isspeedrun);
        }
        log::setStderrEnabled(true);
    }
}

std::vector<GameObject*> levelProps(Engine& engine, int level) {
    std::vector<GameObject*> out;
    GameObject* group =
        GameManager::instance(engine)->Levels[static_cast<std::size_t>(level)].get();
    for (GameObject* p : engine.findAllWithTag("EnvProps")) {
        for (const GameObject* o = p->parent(); o != nullptr; o = o->parent())
            if (o == group) {
                out.push_back(p);
                break;
            }
    }
    return out;
}

GameObject* nearestTo(const std::vector<GameObject*>& list, const Vec3& p) {
    GameObject* best = nullptr;
    for (GameObject* o : list)
        if (best == nullptr || glm::length(o->position() - p) < glm::length(best->position() - p))
            best = o;
    return best;
}

int countNamed(Engine& engine, const std::string& name) {
    int n = 0;
    engine.forEachObject([&](GameObject& o) { n += o.name() == name && !o.isBeingRemoved(); });
    return n;
}

// The levels keep their props bodiless (the dinosaur's contact and the fire attack add the body
// and push it); the snake's object gives them bodies in its runs, so its strike knocks them.
TEST(CreatureControls, TheSnakeKnocksThePropsOfARealLevelAndTheDinosaurStillDoes) {
    log::setStderrEnabled(false);
    {
        GameApp app(AppOptions::throwaway());
        Engine& engine = app.engine();
        GameManager* gm = startRun(app, 2);
        ASSERT_NE(gm, nullptr);
        const std::vector<GameObject*> props = levelProps(engine, 0);
        ASSERT_GE(props.size(), 5u);
        for (GameObject* p : props) {
            const RigidBody* body = p->getComponent<RigidBody>();
            ASSERT_NE(body, nullptr) << p->path();
            EXPECT_FALSE(body->isKinematic);
            EXPECT_FALSE(p->isStatic());
        }
        GameObject& snake = *gm->MainPlayers[2];
        auto* controller = snake.getComponent<SnakeController>();
        ASSERT_NE(controller, nullptr);
        GameObject* prop = nearestTo(props, snake.position());
        const std::string path = prop->path();
        // Give the props a moment to settle, then put the snake against the prop.
        tickSeconds(engine, 1.0f);
        const int sparks = countNamed(engine, "Spark(Clone)");
        snake.setPosition(prop->position() - Vec3(0, prop->position().y, 1.5f));
        tickSeconds(engine, 0.1f);
        EXPECT_EQ(controller->_name, prop->name());
        EXPECT_GT(prop->getComponent<RigidBody>()->velocity().z, 10.0f) << "knocked along +z";
        EXPECT_EQ(countNamed(engine, "Spark(Clone)"), sparks + 1);
        EXPECT_TRUE(controller->EnvPropsHitSound->activeSelf());
        tickSeconds(engine, 3.1f);
        EXPECT_EQ(engine.findPath(path), nullptr) << "removed 3 s after the strike";
    }
    {
        GameApp app(AppOptions::throwaway());
        Engine& engine = app.engine();
        GameManager* gm = startRun(app, 0);
        ASSERT_NE(gm, nullptr);
        const std::vector<GameObject*> props = levelProps(engine, 0);
        for (GameObject* p : props) EXPECT_EQ(p->getComponent<RigidBody>(), nullptr) << p->path();
        GameObject& dino = *gm->MainPlayers[0];
        GameObject* prop = nearestTo(props, dino.position());
        const int gold = app.state().gameData.GetGold();
        dino.setPosition(prop->position() - Vec3(0, prop->position().y, 2.0f));
        tickSeconds(engine, 0.1f);
        EXPECT_NE(prop->getComponent<RigidBody>(), nullptr);
        EXPECT_EQ(app.state().gameData.GetGold(), gold + 5);
    }
    log::setStderrEnabled(true);
}

// The size steps are scaled by the frame time and taken once per frame: a meal grows the
// crocodile to its cap, rest brings it back, and holding B at rest grows it, alike at 60 and 144
// frames per second.
TEST(CreatureControls, TheCrocodilesGrowthIsTheSameAtAnyFrameRate) {
    struct Sizes {
        float afterMeal, afterRest, afterHoldingB;
    };
    auto play = [](float fps) {
        const float dt = 1.0f / fps;
        log::setStderrEnabled(false);
        GameApp app(AppOptions::throwaway());
        Engine& engine = app.engine();
        GameManager* gm = startRun(app, 1, 0, dt);
        Sizes s{};
        if (gm == nullptr) return s;
        GameObject& croc = *gm->MainPlayers[1];
        Animator* anim = croc.getComponent<Animator>();
        tickSeconds(engine, 0.5f, dt);
        anim->setBool("IsBitLoop", true);
        tickSeconds(engine, 5.8f, dt);
        s.afterMeal = croc.localScale().x;
        anim->setBool("IsBitLoop", false);
        tickSeconds(engine, 1.5f, dt);
        s.afterRest = croc.localScale().x;
        Input& input = *engine.extension<Input>();
        input.pressKey(Key::B);
        tickSeconds(engine, 0.6f, dt);
        s.afterHoldingB = croc.localScale().x;
        input.releaseKey(Key::B);
        log::setStderrEnabled(true);
        return s;
    };
    const Sizes at60 = play(60);
    const Sizes at144 = play(144);
    for (const Sizes& s : {at60, at144}) {
        EXPECT_FLOAT_EQ(s.afterMeal, 1.5f);
        EXPECT_FLOAT_EQ(s.afterRest, 1.0f);
        // e^(0.5 x 0.6) = 1.35; the first frame of the hold reads the key one frame late.
        EXPECT_NEAR(s.afterHoldingB, 1.35f, 0.02f);
    }
    EXPECT_NEAR(at60.afterHoldingB, at144.afterHoldingB, 0.01f);
}

}  // namespace
}  // namespace jb::game

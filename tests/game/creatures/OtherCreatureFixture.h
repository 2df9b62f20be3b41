#pragma once
// The creature fixture with the dinosaur put away: each further creature is built on its own
// object, shares the scene's cameras and controls, and gets a bite button (key C) on the touch
// layer.

#include "tests/game/creatures/CreatureFixture.h"

namespace jb::game::testing {

inline constexpr const char* kOtherController = R"({
  "parameters": { "isRun": false, "isrun": false, "speedrun": false, "isidle": false,
                  "inwater": false, "isBite": false, "IsBitLoop": false, "iscom": false,
                  "isdeath": false, "IsFireAttack": false, "freeze": false },
  "layers": [ { "states": [
    { "name": "idle", "length": 1, "loop": true,
      "transitions": [ { "to": "bite 0", "when": { "freeze": true } } ] },
    { "name": "bite 0", "length": 0.5, "loop": true,
      "transitions": [ { "to": "idle", "when": { "freeze": false } } ] } ] } ]
})";

class OtherCreatureTest : public CreatureTest {
protected:
    GameObject* body = nullptr;
    Animator* canim = nullptr;

    void SetUp() override {
        CreatureTest::SetUp();
        dino->setActive(false);
        ASSERT_TRUE(animControllerLibrary(e).addFromText("test_other", kOtherController));
        GameObject& bite = controls->addChild("BiteButton");
        bite.setActive(false);
        auto& button = bite.addComponent<TouchButton>();
        button.key = "C";
        button.center = {1000, 150};
        button.radius = 60;
        controls->getComponent<TouchControls>()->zones.push_back(bite.ref());
        bite.setActive(true);
    }

    /// The creature's object, inactive, with an animator, a silent audio source and a body.
    GameObject& creatureObject(const std::string& name, const char* controller = "test_other") {
        body = &e.createObject(name);
        body->setActive(false);
        body->setTag("Player");
        canim = &body->addComponent<Animator>();
        canim->controller = controller;
        body->addComponent<AudioSource>().playOnStart = false;
        body->addComponent<CapsuleCollider>();
        body->addComponent<RigidBody>().isKinematic = true;
        body->setPosition({0, 0, -300});
        return *body;
    }

    bool param(const char* name) { return canim->getBool(name); }
    void axes(float v, float h) {
        input.setAxis("Vertical", v);
        input.setAxis("Horizontal", h);
    }
    static Collision with(GameObject& t) {
        Collision c;
        c.gameObject = &t;
        return c;
    }
    /// A plain tagged object with a collider.
    GameObject& thing(const std::string& name, const std::string& tag, Vec3 pos = {30, 0, 30}) {
        return build(name, tag, pos, [](GameObject& o) { o.addComponent<BoxCollider>(); });
    }
    int countNamed(const std::string& name) {
        int n = 0;
        e.forEachObject([&](GameObject& o) { n += o.name() == name && !o.isBeingRemoved(); });
        return n;
    }
    GameObject* findNamed(const std::string& name) {
        GameObject* found = nullptr;
        e.forEachObject([&](GameObject& o) {
            if (found == nullptr && o.name() == name && !o.isBeingRemoved()) found = &o;
        });
        return found;
    }
    /// Drains health to zero once the objective is confirmed: the level controller's loss.
    void loseTheRun() {
        gm->OkbtnClick();
        app.state().CrocoHealthValue = 0.001f;
        frames(2);
    }
};

}  // namespace jb::game::testing

#pragma once
// A fresh app run (memory store) and helpers that build small world-actor scenes in code:
// waypoints, movers, the player's creature, a level controller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimControllerLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "game/app/GameApp.h"
#include "game/core/Creature.h"
#include "game/core/GameManager.h"
#include "game/world/NextAiPointAssign.h"

namespace jb::game::test {

/// Stands in for a creature controller: what the movers and soldiers look for at start.
class StandInCreature : public Behaviour, public Creature {
public:
    int deaths = 0;
    void onCreate() override { setCurrentCreature(engine(), *this); }
    void playDeath() override { ++deaths; }
    bool toggleSprint() override { return false; }
    Component& creatureComponent() override { return *this; }
    static void describe(TypeBuilder<StandInCreature>& t) { t.name("StandInCreature"); }
};

inline AppOptions testOptions() {
    return AppOptions::throwaway();
}

/// An animation controller with the actors' boolean parameters.
constexpr const char* kActorController = R"({
  "parameters": {"isrun": false, "startshoot": false, "inpain": false},
  "layers": [{"name": "Base", "defaultState": "idle",
              "states": [{"name": "idle", "length": 1, "loop": true}]}]
})";

class WorldFixture : public ::testing::Test {
protected:
    GameApp app{testOptions()};
    Engine& e = app.engine();

    WorldFixture() {
        registerComponent<StandInCreature>();
        e.extension<AnimControllerLibrary>()->addFromText("actor", kActorController);
        auto clip = AudioClip::fromFloat("scream", 1, 8000, std::vector<float>(8000, 0.1f));
        e.extension<AudioSystem>()->clips().add(std::move(*clip));
    }

    /// A waypoint: tag "AiPoint", a trigger sphere and NextAiPointAssign (next set later).
    GameObject& waypoint(const std::string& name, Vec3 pos, float radius = 0.5f) {
        GameObject& w = e.createObject(name);
        w.setTag("AiPoint");
        w.setPosition(pos);
        auto& zone = w.addComponent<SphereCollider>();
        zone.isTrigger = true;
        zone.radius = radius;
        w.addComponent<NextAiPointAssign>();
        return w;
    }
    static void link(GameObject& from, GameObject& to) {
        from.getComponent<NextAiPointAssign>()->nextPoint = to.ref();
    }

    /// A transform-driven body: a small box, a kinematic rigid body, an animator and a silent
    /// audio source.
    GameObject& body(const std::string& name, const std::string& tag, Vec3 pos) {
        GameObject& o = e.createObject(name);
        o.setTag(tag);
        o.setPosition(pos);
        o.addComponent<BoxCollider>().size = Vec3(0.5f);
        auto& rb = o.addComponent<RigidBody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        o.addComponent<Animator>().controller = "actor";
        o.addComponent<AudioSource>().playOnStart = false;
        return o;
    }

    /// The player's creature: tag "Player", a kinematic body, a creature controller.
    GameObject& creature(Vec3 pos) {
        GameObject& c = e.createObject("Dino");
        c.setTag("Player");
        c.setPosition(pos);
        c.addComponent<StandInCreature>();
        c.addComponent<CapsuleCollider>();
        auto& rb = c.addComponent<RigidBody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        return c;
    }

    /// The level controller (GameManager.Instance), health 100 once started.
    GameManager& levelController() {
        GameObject& gm = e.createObject("GameManager");
        gm.setTag("GameManager");
        return gm.addComponent<GameManager>();
    }
    float health() { return GameManager::health(e); }

    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) e.tick(dt);
    }
    void seconds(float s) { frames(static_cast<int>(s / 0.02f + 0.5f)); }
};

}  // namespace jb::game::test

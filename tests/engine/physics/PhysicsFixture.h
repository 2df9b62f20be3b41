#pragma once
// A small world for physics tests: an engine with a PhysicsWorld, helpers that make bodies and
// colliders of each kind, and a Probe behaviour that writes every contact and trigger callback
// (with the other object's name) into a shared journal.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Engine.h"
#include "tests/support/Journal.h"

namespace jb::test {

/// Logs "label:start Other", "label:lasting Other", "label:end Other" for contacts (with
/// " -collider" when the other collider is gone) and "label:enter/stay/leave Other" for
/// triggers. Hooks run inside the callbacks.
class Probe : public Behaviour {
public:
    Journal* journal = nullptr;
    std::string label;
    std::function<void(Probe&, const Collision&)> onStartHook;
    std::function<void(Probe&, GameObject&)> onEnterHook;
    Collision last;

    void onContactStart(const Collision& c) override {
        note("start", c);
        if (onStartHook) onStartHook(*this, c);
    }
    void onContactLasting(const Collision& c) override { note("lasting", c); }
    void onContactEnd(const Collision& c) override { note("end", c); }
    void onTriggerEnter(GameObject& o) override {
        add("enter", o.name());
        if (onEnterHook) onEnterHook(*this, o);
    }
    void onTriggerStay(GameObject& o) override { add("stay", o.name()); }
    void onTriggerLeave(GameObject& o) override { add("leave", o.name()); }

private:
    void note(const char* what, const Collision& c) {
        last = c;
        add(what, c.gameObject->name() + (c.collider == nullptr ? " -collider" : ""));
    }
    void add(const char* what, const std::string& other) {
        if (journal) journal->lines.push_back(label + ":" + what + " " + other);
    }
};

/// How a test object takes part in physics.
enum class Kind {
    Static,            // a collider and no body (moved by its transform when the test moves it)
    Dynamic,           // collider + simulated body (no gravity unless asked)
    Kinematic,         // collider + kinematic body
    Trigger,           // trigger collider, no body
    KinematicTrigger,  // trigger collider + kinematic body
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { log::setStderrEnabled(false); }
    ~PhysicsTest() override { log::setStderrEnabled(true); }

    Journal j;  // outlives the engine, whose teardown may still report
    Engine engine;
    PhysicsWorld& world = PhysicsWorld::install(engine);

    /// An object of the given kind at pos with a box (size edge) or sphere (radius) collider
    /// and a Probe labelled with its name.
    GameObject& spawn(const std::string& name, Kind kind, const Vec3& pos, float size = 1,
                      bool sphere = false, bool gravity = false) {
        GameObject& o = engine.createObject(name);
        o.setPosition(pos);
        probe(o);
        Collider* c = nullptr;
        if (sphere) {
            auto& s = o.addComponent<SphereCollider>();
            s.radius = size;
            c = &s;
        } else {
            auto& b = o.addComponent<BoxCollider>();
            b.size = Vec3(size);
            c = &b;
        }
        c->isTrigger = kind == Kind::Trigger || kind == Kind::KinematicTrigger;
        if (kind == Kind::Dynamic || kind == Kind::Kinematic || kind == Kind::KinematicTrigger) {
            auto& rb = o.addComponent<RigidBody>();
            rb.isKinematic = kind != Kind::Dynamic;
            rb.useGravity = gravity;
        }
        return o;
    }

    Probe& probe(GameObject& o, const std::string& label = {}) {
        auto& p = o.addComponent<Probe>();
        p.journal = &j;
        p.label = label.empty() ? o.name() : label;
        return p;
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.tick(0.02f);
    }
};

}  // namespace jb::test

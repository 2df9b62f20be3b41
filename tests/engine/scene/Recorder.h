#pragma once
// A behaviour that writes every callback it receives into a shared journal, so tests can pin
// the exact order of callbacks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "tests/support/Journal.h"

namespace jb::test {

class Recorder : public Behaviour {
public:
    Journal* journal = nullptr;
    std::string label;
    // Optional hooks run inside a callback, to change the world from there.
    std::function<void(Recorder&)> onCreateHook, onEnableHook, onStartHook, onFrameHook,
        onPhysicsHook, onDisableHook, onDestroyHook;

    void onCreate() override { note("create", onCreateHook); }
    void onEnable() override { note("enable", onEnableHook); }
    void onStart() override { note("start", onStartHook); }
    void onFrame() override { note("frame", onFrameHook); }
    void onLateFrame() override { note("late", nullptr); }
    void onPhysicsStep() override { note("physics", onPhysicsHook); }
    void onGui() override { note("gui", nullptr); }
    void onDisable() override { note("disable", onDisableHook); }
    void onDestroy() override { note("destroy", onDestroyHook); }

    void Ping() { journal->add(label + ":Ping"); }
    void Count(int n) { journal->add(label + ":Count " + std::to_string(n)); }
    static void describe(TypeBuilder<Recorder>& t) {
        t.name("TestRecorder")
            .field("label", &Recorder::label)
            .op("Ping", &Recorder::Ping)
            .op("Count", &Recorder::Count);
    }

private:
    void note(const char* what, const std::function<void(Recorder&)>& hook) {
        if (journal) journal->add(label + ":" + what);
        if (hook) hook(*this);
    }
};

/// Adds a recorder labelled `label` to obj.
inline Recorder& record(GameObject& obj, Journal& j, std::string label) {
    // Adding to an active object runs create/enable at once; set the journal first by adding
    // to an inactive holder when the caller needs those lines.
    auto& r = obj.addComponent<Recorder>();
    r.journal = &j;
    r.label = std::move(label);
    return r;
}

/// A world for lifecycle tests: held() makes objects that exist but are inactive, so recorders
/// can be wired before any callback runs.
class WorldTest : public ::testing::Test {
protected:
    GameObject& held(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = engine.createObject(name, parent);
        o.setActive(false);
        return o;
    }
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine engine;
};

}  // namespace jb::test

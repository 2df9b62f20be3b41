// A tour of the engine in one program: a behaviour with a scene field and a bindable operation,
// a scene read from JSON text (objects, field values, a bound call by path), a few frames, a
// delayed call and a removal; every lifecycle step prints a line. The test suite runs
// it and checks its output (tests/app/CMakeLists.txt), so what it prints stays true.
// Read it beside docs/ARCHITECTURE.md.

#include <cstdio>
#include <string>

#include "engine/scene/Binding.h"
#include "engine/scene/Engine.h"
#include "engine/serial/SceneFile.h"
#include "engine/time/Clock.h"

namespace {

using namespace jb;

void say(const Component& c, const char* what) {
    std::printf("frame %lld  %-8s %s\n", static_cast<long long>(c.clock().frameCount()),
                c.gameObject().name().c_str(), what);
}

// A creature that walks along +z at its scene field `speed` until told to stop.
class Walker : public Behaviour {
public:
    float speed = 1;
    bool walking = true;

    void onCreate() override { say(*this, "created"); }
    void onEnable() override { say(*this, "enabled"); }
    void onStart() override {
        say(*this, "started");
        // A delayed call by name, counted in scaled game time.
        invoke("Rest", 0.05f, [this] { Stop(); });
    }
    void onFrame() override {
        if (!walking) return;
        Vec3 p = gameObject().localPosition();
        p.z += speed * clock().deltaTime();
        gameObject().setLocalPosition(p);
    }
    void onDisable() override { say(*this, "disabled"); }
    void onDestroy() override { say(*this, "removed"); }

    // Bindable: scene data may call it by name (a UI click, an animation event).
    void Stop() {
        walking = false;
        char line[64];
        std::snprintf(line, sizeof line, "stops at z = %.2f", gameObject().localPosition().z);
        say(*this, line);
    }

    // One table lists what scene files may set and call.
    static void describe(TypeBuilder<Walker>& t) {
        t.name("Walker").field("speed", &Walker::speed).op("Stop", &Walker::Stop);
    }
};

// Holds a bound call, as a button's onClick does.
class Whistle : public Behaviour {
public:
    std::vector<Binding> onBlow;
    static void describe(TypeBuilder<Whistle>& t) {
        t.name("Whistle").field("onBlow", &Whistle::onBlow);
    }
};

// A scene file: two walkers with their own speeds, and a whistle whose call points at the
// second by path (templates, "uses" and the rest are in engine/serial/SceneFile.h).
const char* kScene = R"({"version": 1, "objects": [
  {"name": "Herd", "children": [
    {"name": "Slow", "components": [{"type": "Walker", "fields": {"speed": 1.0}}]},
    {"name": "Fast", "position": [2, 0, 0],
     "components": [{"type": "Walker", "fields": {"speed": 6.0}}]}]},
  {"name": "Whistle", "components": [{"type": "Whistle", "fields": {
     "onBlow": [{"target": "/Herd/Fast", "component": "Walker", "op": "Stop"}]}}]}
]})";

}  // namespace

int main() {
    registerComponent<Walker>();
    registerComponent<Whistle>();
    Engine engine;
    engine.addScene({"Tour", {}, [](Engine& e, SceneContent& out, std::string& error) {
                         return loadSceneJson(e, kScene, out, error, "tour.json");
                     }});
    std::printf("loading the scene\n");
    if (!engine.loadScene("Tour")) return 1;
    for (int i = 0; i < 3; ++i) engine.tick(1.0f / 60.0f);  // fixed steps, as headless runs take

    GameObject* whistle = engine.findPath("Whistle");
    std::printf("blowing the whistle\n");
    callAll(whistle->getComponent<Whistle>()->onBlow);

    GameObject* slow = engine.findPath("Herd/Slow");
    std::printf("removing Slow (it stays readable until the frame's end)\n");
    engine.remove(*slow);
    while (engine.clock().time() < 0.1f) engine.tick(1.0f / 60.0f);
    std::printf("%lld frames, %.2f s of game time; Herd has %zu child\n",
                static_cast<long long>(engine.clock().frameCount()), engine.clock().time(),
                engine.findPath("Herd")->childCount());
    return 0;
}

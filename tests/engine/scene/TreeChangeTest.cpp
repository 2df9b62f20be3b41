// Tree changes made from inside every kind of callback: each change, from each callback, leaves
// every object visited once and in the state the lifecycle contract gives (engine/scene/Engine.h,
// "Changes during walks").
//
// Each case runs a small scene twice, once with the change and once without. Objects the change
// does not touch must get exactly the callbacks they get without it; every callback sequence
// must be a valid lifecycle; every object's flags must agree with its parent's; and the change
// itself must have taken effect (or, where the contract forbids it, been refused).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "tests/support/Journal.h"

#if !GTEST_HAS_DEATH_TEST && defined(NDEBUG)
// Without death tests (no fork: the web build) a release build runs the statement, as
// EXPECT_DEBUG_DEATH itself does in release builds.
#define EXPECT_DEBUG_DEATH(statement, regex) \
    do {                                     \
        statement;                           \
    } while (false)
#endif

namespace jb::test {
namespace {

enum class When {
    Create,
    Enable,
    Start,
    Physics,
    Frame,
    Late,
    Gui,
    Contact,
    Trigger,
    Disable,
    Destroy
};

const char* whenName(When w) {
    static const char* const names[] = {"create", "enable",  "start",   "physics", "frame",  "late",
                                        "gui",    "contact", "trigger", "disable", "destroy"};
    return names[static_cast<int>(w)];
}

/// Writes "label:callback" for every callback and runs `change` once, at the first callback of
/// kind `when`. Made with the journal and label of `next` so that one added by a callback
/// records from its first callback on.
struct WalkerDefaults {
    Journal* journal = nullptr;
    std::string label;
};

class Walker : public Behaviour {
public:
    static inline WalkerDefaults next;

    Journal* journal = next.journal;
    std::string label = next.label;
    When when = When::Create;
    std::function<void()> change;

    void onCreate() override { note(When::Create); }
    void onEnable() override { note(When::Enable); }
    void onStart() override { note(When::Start); }
    void onPhysicsStep() override { note(When::Physics); }
    void onFrame() override { note(When::Frame); }
    void onLateFrame() override { note(When::Late); }
    void onGui() override { note(When::Gui); }
    void onContactStart(const Collision&) override { note(When::Contact); }
    void onTriggerEnter(GameObject&) override { note(When::Trigger); }
    void onDisable() override { note(When::Disable); }
    void onDestroy() override { note(When::Destroy); }

private:
    void note(When w) {
        if (journal != nullptr) journal->add(label + ":" + whenName(w));
        if (w == when && change) std::exchange(change, nullptr)();
    }
};

/// Q (active root)   P (root, activated by the case)
///                     A   the actor: its Walker makes the change
///                     B   with child BB
///                     C   with child CC
///                     D   inactive itself
struct Scene {
    Engine engine;
    GameObject* q;
    GameObject* p;
    GameObject* a;
    GameObject* b;
    GameObject* c;
    GameObject* d;
    Walker* actor;

    Scene(Journal& j, When when) {
        log::setStderrEnabled(false);
        PhysicsWorld::install(engine);
        auto make = [&](const std::string& name, GameObject* parent) -> GameObject& {
            GameObject& o = engine.createObject(name, parent);
            o.setActive(false);
            Walker::next = {&j, name};
            o.addComponent<Walker>();
            return o;
        };
        q = &make("Q", nullptr);
        p = &make("P", nullptr);
        a = &make("A", p);
        b = &make("B", p);
        make("BB", b).setActive(true);
        c = &make("C", p);
        make("CC", c).setActive(true);
        d = &make("D", p);
        for (GameObject* o : {q, a, b, c}) o->setActive(true);
        actor = a->getComponent<Walker>();
        actor->when = when;
        if (when == When::Contact || when == When::Trigger) {
            // A kinematic box on a static one: a contact or a trigger entry in the first step.
            auto& box = a->addComponent<BoxCollider>();
            box.isTrigger = when == When::Trigger;
            auto& body = a->addComponent<RigidBody>();
            body.isKinematic = true;
            body.useGravity = false;
            engine.createObject("Ground").addComponent<BoxCollider>();
        }
    }
    ~Scene() { log::setStderrEnabled(true); }
};

/// What a case left behind: refs taken before the run (null once freed) and every line.
struct Outcome {
    Scene& s;
    When when;
    Ref<GameObject> a, b, c;
    const Lines& lines;
    std::size_t changedAt;  // lines written before the change ran
    /// True when the scene's P is removed by the case itself (its objects go with it).
    bool removed() const { return when == When::Destroy; }
    /// Once marked for removal an object hears nothing but its teardown.
    void expectOnlyTeardownAfterTheChange(const std::string& label) const {
        for (std::size_t i = changedAt; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.compare(0, label.size() + 1, label + ":") != 0) continue;
            const std::string what = l.substr(label.size() + 1);
            EXPECT_TRUE(what == "disable" || what == "destroy") << l << " after its removal";
        }
    }
};

struct Change {
    const char* name;
    std::set<std::string> touched;  // objects whose callbacks the change may alter
    std::function<void(Scene&)> make;
    std::function<void(const Outcome&)> check;
    /// It reparents an object; where that object is being removed the change is refused.
    bool reparents = false;
};

Lines linesOf(const Lines& all, const std::string& label);

const Change kChanges[] = {
    {"reparent itself",
     {"A"},
     [](Scene& s) { s.a->setParent(s.q); },
     [](const Outcome& o) {
         if (o.removed()) return;
         EXPECT_EQ(o.a->parent(), o.s.q);
     },
     true},
    {"reparent the next sibling",
     {"B", "BB"},
     [](Scene& s) { s.b->setParent(s.q); },
     [](const Outcome& o) {
         if (o.removed()) return;
         EXPECT_EQ(o.b->parent(), o.s.q);
     },
     true},
    {"activate a sibling",
     {"D"},
     [](Scene& s) { s.d->setActive(true); },
     [](const Outcome& o) {
         if (o.removed()) return;
         EXPECT_TRUE(o.s.d->activeSelf());
     }},
    {"deactivate the next sibling",
     {"B", "BB"},
     [](Scene& s) { s.b->setActive(false); },
     [](const Outcome& o) {
         if (o.removed()) return;
         EXPECT_FALSE(o.b->activeSelf());
     }},
    {"create an object under the parent",
     {"N"},
     [](Scene& s) {
         GameObject& n = s.engine.createObject("N", s.p);
         Walker::next.label = "N";
         n.addComponent<Walker>();
     },
     [](const Outcome& o) {
         GameObject* n = o.s.engine.findPath("P/N");
         EXPECT_EQ(n != nullptr, !o.removed()) << "it goes with a parent being removed";
         if (n == nullptr) return;
         EXPECT_EQ(n->getComponent<Walker>()->isActiveAndEnabled(), o.s.p->activeInHierarchy());
     }},
    {"remove the next sibling",
     {"B", "BB"},
     [](Scene& s) { s.engine.remove(*s.b); },
     [](const Outcome& o) {
         EXPECT_FALSE(o.b) << "freed by the flush";
         o.expectOnlyTeardownAfterTheChange("B");
         o.expectOnlyTeardownAfterTheChange("BB");
     }},
    {"remove the next sibling and flush at once",
     {"B", "BB"},
     [](Scene& s) {
         s.engine.remove(*s.b);
         s.engine.flushRemovals();  // waits: nothing is freed while a walk runs
     },
     [](const Outcome& o) {
         EXPECT_FALSE(o.b);
         o.expectOnlyTeardownAfterTheChange("B");
     }},
    {"create an object under a sibling being removed",
     {"B", "BB", "N"},
     [](Scene& s) {
         s.engine.remove(*s.b);
         GameObject& n = s.engine.createObject("N", s.b);
         Walker::next.label = "N";
         n.addComponent<Walker>();
     },
     [](const Outcome& o) {
         EXPECT_FALSE(o.b);
         EXPECT_TRUE(linesOf(o.lines, "N").empty()) << "it went with B, without callbacks";
         o.expectOnlyTeardownAfterTheChange("B");
     }},
    {"move a sibling under one being removed",
     {"B", "BB", "C", "CC"},
     [](Scene& s) {
         s.engine.remove(*s.b);
         s.c->setParent(s.b);
     },
     [](const Outcome& o) {
         EXPECT_FALSE(o.b);
         EXPECT_FALSE(o.c) << "it went with B";
         o.expectOnlyTeardownAfterTheChange("C");
         o.expectOnlyTeardownAfterTheChange("CC");
     },
     true},
    {"add a component to the next sibling",
     {"New"},
     [](Scene& s) {
         Walker::next.label = "New";
         s.b->addComponent<Walker>();
     },
     [](const Outcome& o) {
         if (o.removed()) return;
         EXPECT_EQ(o.b->getComponents<Walker>().size(), 2u);
     }},
    {"remove the next sibling's component",
     {"B"},
     [](Scene& s) { s.engine.remove(*s.b->getComponent<Walker>()); },
     [](const Outcome& o) {
         if (o.removed()) return;
         EXPECT_EQ(o.b->getComponent<Walker>(), nullptr);
     }},
    {"disable and re-enable the next sibling's component",
     {"B"},
     [](Scene& s) {
         Walker& w = *s.b->getComponent<Walker>();
         w.setEnabled(false);
         w.setEnabled(true);
     },
     [](const Outcome& o) {
         if (o.removed()) return;
         EXPECT_TRUE(o.b->getComponent<Walker>()->enabled());
     }},
};

/// Drives the scene through the callback kind: activation, three frames, and then a
/// deactivation or a removal where that is the kind. Checks each frame's callbacks as it goes.
void drive(Scene& s, When when, Journal& j) {
    auto frame = [&] {
        const std::size_t from = j.lines.size();
        s.engine.tick(Clock::kFixedDeltaTime);  // one physics step
        std::map<std::string, int> seen;
        for (std::size_t i = from; i < j.lines.size(); ++i) {
            const std::string& l = j.lines[i];
            const std::string what = l.substr(l.find(':') + 1);
            if (what == "frame" || what == "late" || what == "gui" || what == "physics") {
                EXPECT_EQ(++seen[l], 1) << l << " more than once in a frame";
            }
        }
    };
    s.p->setActive(true);
    for (int i = 0; i < 3; ++i) frame();
    if (when == When::Disable) s.p->setActive(false);
    if (when == When::Destroy) s.engine.remove(*s.p);
    frame();
}

/// Lines of one object, without the "label:" prefix.
Lines linesOf(const Lines& all, const std::string& label) {
    Lines out;
    for (const std::string& l : all)
        if (l.compare(0, label.size() + 1, label + ":") == 0)
            out.push_back(l.substr(label.size() + 1));
    return out;
}

/// Every label's callbacks follow the lifecycle: create once and first, enable and disable
/// alternating, start once while running, steps only while running and started, destroy last
/// and only after disable. Returns whether each label ends running.
std::map<std::string, bool> checkSequences(const Lines& all) {
    struct State {
        bool created = false, running = false, started = false, destroyed = false;
    };
    std::map<std::string, State> st;
    for (const std::string& l : all) {
        const std::string label = l.substr(0, l.find(':')), what = l.substr(l.find(':') + 1);
        State& s = st[label];
        SCOPED_TRACE(l);
        EXPECT_FALSE(s.destroyed) << "a callback after destroy";
        if (what == "create") {
            EXPECT_FALSE(s.created);
            s.created = true;
        } else if (what == "enable") {
            EXPECT_TRUE(s.created && !s.running);
            s.running = true;
        } else if (what == "disable") {
            EXPECT_TRUE(s.running);
            s.running = false;
        } else if (what == "start") {
            EXPECT_TRUE(s.running && !s.started);
            s.started = true;
        } else if (what == "destroy") {
            EXPECT_TRUE(s.created && !s.running);
            s.destroyed = true;
        } else if (what == "contact" || what == "trigger") {
            EXPECT_TRUE(s.created);
        } else {
            EXPECT_TRUE(s.running && s.started) << "a step while not running";
        }
    }
    std::map<std::string, bool> running;
    for (auto& [label, s] : st) running[label] = s.running;
    return running;
}

/// Live objects agree with their parents, and live Walkers run exactly when they should.
void checkWorld(Engine& engine, const std::map<std::string, bool>& running) {
    engine.forEachObject(
        [&](GameObject& o) {
            if (o.isBeingRemoved()) return;
            const bool parentActive = o.parent() == nullptr || o.parent()->activeInHierarchy();
            EXPECT_EQ(o.activeInHierarchy(), o.activeSelf() && parentActive) << o.path();
            for (Walker* w : o.getComponents<Walker>()) {
                auto it = running.find(w->label);
                EXPECT_EQ(it != running.end() && it->second, w->isActiveAndEnabled()) << w->label;
            }
        },
        true);
}

struct Run {
    Lines lines;
    std::map<std::string, bool> running;
};

TEST(TreeChange, EveryChangeFromEveryCallbackLeavesTheContractState) {
    const When kinds[] = {When::Create,  When::Enable,  When::Start,  When::Physics,
                          When::Frame,   When::Late,    When::Gui,    When::Contact,
                          When::Trigger, When::Disable, When::Destroy};
    for (When when : kinds) {
        Journal plain;
        {
            Scene s(plain, when);
            drive(s, when, plain);
        }
        for (const Change& change : kChanges) {
            SCOPED_TRACE(std::string(change.name) + " in " + whenName(when));
            // Reparenting an object that is being removed is refused (and stops a debug build).
            const bool refused = when == When::Destroy && change.reparents;
            Journal j;
            auto run = [&] {
                Scene s(j, when);
                LogCapture logs;
                std::size_t changedAt = 0;
                bool ran = false;
                s.actor->change = [&] {
                    ran = true;
                    changedAt = j.lines.size();
                    change.make(s);
                };
                const Ref<GameObject> a(s.a), b(s.b), c(s.c);
                drive(s, when, j);
                EXPECT_TRUE(ran) << "the change never ran";
                const auto running = checkSequences(j.lines);
                checkWorld(s.engine, running);
                change.check(Outcome{s, when, a, b, c, j.lines, changedAt});
                int errors = 0;
                for (const LogLine& l : logs.lines()) errors += l.level == LogLevel::Error;
                EXPECT_EQ(errors, refused ? 1 : 0);
            };
            if (refused) {
                EXPECT_DEBUG_DEATH(run(), "is being removed");
#ifndef NDEBUG
                continue;
#endif
            } else {
                run();
            }
            // Objects the change does not touch get what they get without it, in the same order.
            std::set<std::string> labels;
            for (const std::string& l : plain.lines) labels.insert(l.substr(0, l.find(':')));
            for (const std::string& label : labels) {
                if (change.touched.count(label) != 0) continue;
                EXPECT_EQ(linesOf(j.lines, label), linesOf(plain.lines, label)) << label;
            }
            if (std::string(change.name).rfind("disable and re-enable", 0) == 0) {
                // One turn per walk for B all the same: drop the toggle, the rest is as before.
                Lines got = linesOf(j.lines, "B");
                for (std::size_t i = 0; i + 1 < got.size(); ++i)
                    if (got[i] == "disable" && got[i + 1] == "enable") {
                        got.erase(got.begin() + static_cast<long>(i),
                                  got.begin() + static_cast<long>(i) + 2);
                        break;
                    }
                EXPECT_EQ(got, linesOf(plain.lines, "B"));
            }
        }
    }
}

TEST(TreeChange, DereferencingAStaleHandleIsReported) {
    Engine engine;
    GameObject& o = engine.createObject("Gone");
    const Ref<GameObject> stale(&o);
    engine.remove(o);
    engine.flushRemovals();
    ASSERT_FALSE(stale);
    auto deref = [&] {
        LogCapture logs;
        log::setStderrEnabled(false);
        GameObject* p = stale.operator->();
        log::setStderrEnabled(true);
        EXPECT_EQ(p, nullptr);
        EXPECT_TRUE(logs.contains(LogLevel::Error, "A null or stale handle was dereferenced"));
    };
    EXPECT_DEBUG_DEATH(deref(), "stale handle");
}

}  // namespace
}  // namespace jb::test

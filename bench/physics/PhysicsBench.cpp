// Physics facade against bare Bullet doing the same work, judged by ratios of medians measured
// in the same run:
//   - BM_EngineWorldStep / BM_BareBulletStep: 2,000 bodies settling on a ground plane (both
//     sides let them fall asleep after the usual 2 s), contacts dispatched to a behaviour on
//     every body — bare Bullet delivers nothing, so this ratio is the price of event delivery
//     and is printed without a target;
//   - the tower: 3,000 boxes on a static ground stepped through Engine::tick (one physics step
//     per frame), events dispatched to no receivers, against bare Bullet stepping the same
//     50 steps. Its 1.05 target is held on paired rounds (after the table): each round builds
//     both towers and times the two sides back to back, the first side alternating, and the
//     median of the rounds' CPU-time ratios is judged (the wall-time one is printed beside
//     it), so load that comes and goes lands on both sides of a round alike. BM_TowerEngine /
//     BM_TowerBullet show the same work in the table;
//   - BM_SceneEngine / BM_SceneBullet: a game-like scene (500 props resting and mostly asleep,
//     20 kinematic movers driven by their transforms through the props' area, 20 static
//     trigger zones on the movers' paths) with the event pass and a counting receiver. The bare
//     side makes the same Bullet calls the facade makes (objects added in the same order,
//     static-only pairs filtered, kinematic bodies flagged before they enter, new static
//     objects active for their first step, movers waking what they sweep), so both sides
//     simulate the same scene step for step: the awake and events/step counters agree;
//   - BM_OverlapEngine / BM_OverlapBullet: sphere queries over that scene.

#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/RatioMain.h"
#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"

namespace {

constexpr float kDt = jb::Clock::kFixedDeltaTime;

btVector3 bt(const jb::Vec3& v) {
    return {v.x, v.y, v.z};
}

/// Pairs form unless both sides are static, as the facade's pair rule has it (Bullet's default
/// filter groups would also keep kinematic bodies apart, which the facade does not).
struct StaticPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return !(static_cast<const btCollisionObject*>(p0->m_clientObject)->isStaticObject() &&
                 static_cast<const btCollisionObject*>(p1->m_clientObject)->isStaticObject());
    }
};

/// Raw Bullet world with the facade's settings (the facade also keeps pair order
/// deterministic and refreshes the bounds of moved static objects only).
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StaticPairFilter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    RawWorld() {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }
    ~RawWorld() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
    btCollisionShape* box(const jb::Vec3& size) {
        shapes.push_back(std::make_unique<btBoxShape>(bt(size * 0.5f)));
        return shapes.back().get();
    }
    /// A dynamic body, or with mass 0 a kinematic one (flagged before it enters the world, so
    /// that Bullet counts it as a moving body and derives its velocity from its moves).
    btRigidBody* body(btCollisionShape* shape, float mass, const jb::Vec3& pos) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), bt(pos));
        info.m_angularDamping = 1 - std::exp(-0.05f);  // the facade's default angular drag
        auto rb = std::make_unique<btRigidBody>(info);
        btRigidBody* p = rb.get();
        objects.push_back(std::move(rb));
        if (mass == 0) p->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(p, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        if (mass == 0) p->forceActivationState(DISABLE_DEACTIVATION);
        return p;
    }
    /// A static object (ground, scenery, trigger zone) as the facade builds one.
    btCollisionObject* fixed(btCollisionShape* shape, const jb::Vec3& pos, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->forceActivationState(ISLAND_SLEEPING);
        btCollisionObject* p = o.get();
        objects.push_back(std::move(o));
        world.addCollisionObject(p, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        return p;
    }
};

// --- 2,000 bodies on the ground
// ----------------------------------------------------------------------

constexpr int kBodies = 2000;
constexpr int kSettleSteps = 60;

/// Grid position of body i: rows of 50 on the ground, 1.5 m apart; every other one a sphere.
jb::Vec3 slot(int i) {
    const int column = i % 50, row = i / 50;
    return {column * 1.5f - 37.5f, 0.5f, row * 1.5f - 30.0f};
}

class Counter : public jb::Behaviour {
public:
    int events = 0;
    void onContactStart(const jb::Collision&) override { ++events; }
    void onContactLasting(const jb::Collision&) override { ++events; }
};

void BM_EngineWorldStep(benchmark::State& state) {
    jb::Engine engine;
    jb::PhysicsWorld& world = jb::PhysicsWorld::install(engine);
    jb::GameObject& ground = engine.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<jb::BoxCollider>().size = {100, 1, 100};
    std::vector<Counter*> counters;
    for (int i = 0; i < kBodies; ++i) {
        jb::GameObject& o = engine.createObject("B" + std::to_string(i));
        o.setPosition(slot(i));
        if (i % 2 == 0)
            o.addComponent<jb::BoxCollider>();
        else
            o.addComponent<jb::SphereCollider>();
        o.addComponent<jb::RigidBody>();
        counters.push_back(&o.addComponent<Counter>());
    }
    for (int i = 0; i < kSettleSteps; ++i) world.physicsStep(kDt);
    for (auto _ : state) world.physicsStep(kDt);
    long events = 0;
    for (Counter* c : counters) events += c->events;
    state.counters["bodies"] = kBodies;
    state.counters["touching"] = world.touchingPairCount();
    state.counters["events/step"] =
        static_cast<double>(events) / static_cast<double>(state.iterations() + kSettleSteps);
}
BENCHMARK(BM_EngineWorldStep)->Unit(benchmark::kMillisecond);

void BM_BareBulletStep(benchmark::State& state) {
    RawWorld raw;
    raw.fixed(raw.box({100, 1, 100}), {0, -0.5f, 0}, false);
    btCollisionShape* box = raw.box({1, 1, 1});
    raw.shapes.push_back(std::make_unique<btSphereShape>(0.5f));
    btCollisionShape* sphere = raw.shapes.back().get();
    for (int i = 0; i < kBodies; ++i) raw.body(i % 2 == 0 ? box : sphere, 1, slot(i));
    for (int i = 0; i < kSettleSteps; ++i) raw.world.stepSimulation(kDt, 0);
    for (auto _ : state) raw.world.stepSimulation(kDt, 0);
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMillisecond);

// --- A tower of 3,000 boxes -------------------------------------------------------------------

constexpr int kTowerSide = 10;    // columns per side
constexpr int kTowerLevels = 30;  // boxes per column
constexpr int kTowerBoxes = kTowerSide * kTowerSide * kTowerLevels;
constexpr int kTowerSettle = 20;
// Both sides step the same window of the tower's life (it starts to topple after ~60 steps, and
// a step then costs more), so each repetition times the same 50 steps from a fresh tower. The
// target is tight next to this machine's run-to-run noise (5-10% per repetition), so it is
// held on paired rounds (towerRounds), enough of them that the median moves by less than that.
constexpr int kTowerSteps = 50;
constexpr int kTowerRounds = 41;

jb::Vec3 towerSlot(int i) {
    const int column = i % (kTowerSide * kTowerSide), level = i / (kTowerSide * kTowerSide);
    const int row = column / kTowerSide;
    return {(column % kTowerSide) * 1.25f - 6.0f, 0.5f + level, row * 1.25f - 6.0f};
}

// The tower through the engine, settled and ready to step.
struct EngineTower {
    jb::Engine engine;
    jb::PhysicsWorld& world = jb::PhysicsWorld::install(engine);
    EngineTower() {
        jb::GameObject& ground = engine.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<jb::BoxCollider>().size = {100, 1, 100};
        for (int i = 0; i < kTowerBoxes; ++i) {
            jb::GameObject& o = engine.createObject("Box" + std::to_string(i));
            o.setPosition(towerSlot(i));
            o.addComponent<jb::BoxCollider>();
            o.addComponent<jb::RigidBody>();
        }
        for (int i = 0; i < kTowerSettle; ++i) engine.tick(kDt);
    }
    void step() { engine.tick(kDt); }
};

// The same tower in bare Bullet.
struct BulletTower {
    RawWorld raw;
    std::vector<btRigidBody*> bodies;
    BulletTower() {
        raw.fixed(raw.box({100, 1, 100}), {0, -0.5f, 0}, false);
        btCollisionShape* box = raw.box({1, 1, 1});
        bodies.reserve(kTowerBoxes);
        for (int i = 0; i < kTowerBoxes; ++i) bodies.push_back(raw.body(box, 1, towerSlot(i)));
        for (int i = 0; i < kTowerSettle; ++i) raw.world.stepSimulation(kDt, 0);
    }
    void step() { raw.world.stepSimulation(kDt, 0); }
};

void BM_TowerEngine(benchmark::State& state) {
    EngineTower t;
    for (auto _ : state) t.step();
    state.counters["awake"] = t.world.bodyCount() - t.world.sleepingBodyCount();
    state.counters["touching"] = t.world.touchingPairCount();
}
BENCHMARK(BM_TowerEngine)->Unit(benchmark::kMillisecond)->Iterations(kTowerSteps);

void BM_TowerBullet(benchmark::State& state) {
    BulletTower t;
    for (auto _ : state) t.step();
    int awake = 0;
    for (btRigidBody* b : t.bodies) awake += b->isActive() ? 1 : 0;
    state.counters["awake"] = awake;
}
BENCHMARK(BM_TowerBullet)->Unit(benchmark::kMillisecond)->Iterations(kTowerSteps);

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds of kTowerSteps steps of a tower.
template <class Tower>
std::pair<double, double> timeTower(Tower& t) {
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuMs();
    for (int i = 0; i < kTowerSteps; ++i) t.step();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    return {wall, threadCpuMs() - c0};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The paired tower rounds; returns 1 when the median wall ratio is over its target.
int towerRounds(double maxRatio) {
    std::vector<double> wall, cpu;
    for (int r = 0; r < kTowerRounds; ++r) {
        auto engineSide = std::make_unique<EngineTower>();
        auto bulletSide = std::make_unique<BulletTower>();
        std::pair<double, double> e, b;
        if (r % 2 == 0) {
            e = timeTower(*engineSide);
            b = timeTower(*bulletSide);
        } else {
            b = timeTower(*bulletSide);
            e = timeTower(*engineSide);
        }
        wall.push_back(e.first / b.first);
        cpu.push_back(e.second / b.second);
    }
    // Judged on CPU time: both sides run on this one thread, so its CPU time is the work
    // itself, while the wall time also counts whatever else the machine ran meanwhile.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const double m = median(cpu);
    const bool over = m > maxRatio;
    std::printf(
        "tower, %d paired rounds: median CPU-time ratio engine / Bullet %.3f (target <= %.2f; "
        "middle half %.3f..%.3f; wall time %.3f, middle half %.3f..%.3f)%s\n",
        kTowerRounds, m, maxRatio, cpu[cpu.size() / 4], cpu[cpu.size() * 3 / 4], median(wall),
        wall[wall.size() / 4], wall[wall.size() * 3 / 4], over ? " OVER TARGET" : "");
    return over ? 1 : 0;
}

// --- A game-like scene --------------------------------------------------------------------------

constexpr int kPropColumns = 25, kPropRows = 20;  // 500 props, 2 m apart
constexpr int kMovers = 20, kTriggers = 20;
constexpr int kSceneSettle = 150;  // 3 s: untouched props are asleep by then
const jb::Vec3 kMoverSize{0.6f};
const jb::Vec3 kTriggerSize{2, 2, 0.8f};

jb::Vec3 propSlot(int i) {
    const int column = i % kPropColumns, row = i / kPropColumns;
    return {column * 2.0f - 24.0f, 0.5f, row * 2.0f - 19.0f};
}
/// Movers run to and fro along the lanes between prop rows; every fifth one rides off the
/// lane's centre and shoulders the props of the next row aside.
jb::Vec3 moverAt(int m, int step) {
    const float t = static_cast<float>(step) * kDt;
    const float x = 26.0f * std::sin(t * 2 * 3.14159265f / 16 + static_cast<float>(m) * 0.7f);
    const float z = -18.0f + 2.0f * m + (m % 5 == 0 ? 0.6f : 0.0f);
    return {x, 0.5f, z};
}
jb::Vec3 triggerSlot(int k) {
    return {-20.0f + 2.0f * k, 1, -18.0f + 2.0f * k};
}

/// Counts every contact and trigger event its object receives.
class EventCounter : public jb::Behaviour {
public:
    long events = 0;
    void onContactStart(const jb::Collision&) override { ++events; }
    void onContactLasting(const jb::Collision&) override { ++events; }
    void onContactEnd(const jb::Collision&) override { ++events; }
    void onTriggerEnter(jb::GameObject&) override { ++events; }
    void onTriggerStay(jb::GameObject&) override { ++events; }
    void onTriggerLeave(jb::GameObject&) override { ++events; }
};

struct EngineScene {
    jb::Engine engine;
    jb::PhysicsWorld& world = jb::PhysicsWorld::install(engine);
    std::vector<jb::GameObject*> movers;
    std::vector<EventCounter*> counters;
    int step = 0;

    EngineScene() {
        jb::GameObject& ground = engine.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<jb::BoxCollider>().size = {120, 1, 120};
        for (int i = 0; i < kPropColumns * kPropRows; ++i) {
            jb::GameObject& o = engine.createObject("Prop" + std::to_string(i));
            o.setPosition(propSlot(i));
            o.addComponent<jb::BoxCollider>();
            o.addComponent<jb::RigidBody>();
        }
        for (int k = 0; k < kTriggers; ++k) {
            jb::GameObject& o = engine.createObject("Zone" + std::to_string(k));
            o.setPosition(triggerSlot(k));
            auto& c = o.addComponent<jb::BoxCollider>();
            c.size = kTriggerSize;
            c.isTrigger = true;
        }
        for (int m = 0; m < kMovers; ++m) {
            jb::GameObject& o = engine.createObject("Mover" + std::to_string(m));
            o.setPosition(moverAt(m, 0));
            o.addComponent<jb::BoxCollider>().size = kMoverSize;
            o.addComponent<jb::RigidBody>().isKinematic = true;
            counters.push_back(&o.addComponent<EventCounter>());
            movers.push_back(&o);
        }
        engine.tick(kDt);  // everything enters the world where it was made, as on the bare side
        for (int i = 0; i < kSceneSettle; ++i) frame();
    }
    void frame() {
        ++step;
        for (int m = 0; m < kMovers; ++m) movers[m]->setPosition(moverAt(m, step));
        engine.tick(kDt);
    }
    long events() const {
        long n = 0;
        for (const EventCounter* c : counters) n += c->events;
        return n;
    }
};

struct RawScene {
    // User index of each object: what it is; user index 2: its number among the objects.
    enum Role { Scenery = 0, Mover = 1, Trigger = 2 };
    RawWorld raw;
    std::vector<btRigidBody*> movers;
    std::vector<btRigidBody*> props;
    std::vector<std::pair<int, int>> now, before;  // touching pairs with a mover, sorted
    long events = 0;
    int step = 0;

    RawScene() {
        int next = 0;
        auto tag = [&](btCollisionObject* o, Role r) {
            o->setUserIndex(r);
            o->setUserIndex2(next++);
        };
        tag(raw.fixed(raw.box({120, 1, 120}), {0, -0.5f, 0}, false), Scenery);
        // The facade adds static objects at once and bodies after them.
        btCollisionShape* zone = raw.box(kTriggerSize);
        for (int k = 0; k < kTriggers; ++k) tag(raw.fixed(zone, triggerSlot(k), true), Trigger);
        btCollisionShape* prop = raw.box({1, 1, 1});
        for (int i = 0; i < kPropColumns * kPropRows; ++i) {
            props.push_back(raw.body(prop, 1, propSlot(i)));
            tag(props.back(), Scenery);
        }
        btCollisionShape* mover = raw.box(kMoverSize);
        for (int m = 0; m < kMovers; ++m) {
            btRigidBody* b = raw.body(mover, 0, moverAt(m, 0));
            tag(b, Mover);
            movers.push_back(b);
        }
        // As the facade does, static objects that were just added are active in their first
        // step, so that their pairs are found (a static object moved later is treated alike).
        std::vector<btCollisionObject*> fixed;
        for (int i = 0; i < raw.world.getNumCollisionObjects(); ++i)
            if (raw.world.getCollisionObjectArray()[i]->isStaticObject())
                fixed.push_back(raw.world.getCollisionObjectArray()[i]);
        for (btCollisionObject* o : fixed) o->setActivationState(ACTIVE_TAG);
        raw.world.stepSimulation(kDt, 0);
        for (btCollisionObject* o : fixed) o->forceActivationState(ISLAND_SLEEPING);
        countEvents();
        for (int i = 0; i < kSceneSettle; ++i) frame();
    }
    void frame() {
        ++step;
        for (int m = 0; m < kMovers; ++m) moveAndWake(*movers[m], moverAt(m, step));
        raw.world.stepSimulation(kDt, 0);
        countEvents();
    }
    /// Enter/stay/leave and start/lasting/end for each mover side of a touching pair, found by
    /// walking the manifolds and diffing against the previous step.
    void countEvents() {
        std::swap(now, before);
        now.clear();
        btCollisionDispatcher& d = raw.dispatcher;
        for (int i = 0; i < d.getNumManifolds(); ++i) {
            const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (a->getUserIndex() != Mover && b->getUserIndex() != Mover) continue;
            bool touching = false;
            for (int j = 0; j < m->getNumContacts() && !touching; ++j)
                touching = m->getContactPoint(j).getDistance() <= 0.01f;
            if (!touching) continue;
            const int ia = a->getUserIndex2(), ib = b->getUserIndex2();
            now.emplace_back(std::min(ia, ib), std::max(ia, ib));
        }
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        auto movesOf = [&](const std::pair<int, int>& p) {
            const btCollisionObjectArray& objs = raw.world.getCollisionObjectArray();
            return (objs[p.first]->getUserIndex() == Mover ? 1 : 0) +
                   (objs[p.second]->getUserIndex() == Mover ? 1 : 0);
        };
        // Every pair now is a start or a lasting one; every pair gone is an end.
        for (const auto& p : now) events += movesOf(p);
        std::size_t i = 0;
        for (const auto& p : before) {
            while (i < now.size() && now[i] < p) ++i;
            if (i == now.size() || now[i] != p) events += movesOf(p);
        }
    }
    /// Places a mover and wakes the sleeping bodies in the box it swept (old and new bounds),
    /// so that a transform-driven body pushes what it passes through even when it moves by more
    /// than Bullet's contact margin in one step.
    void moveAndWake(btRigidBody& b, const jb::Vec3& at) {
        const btBroadphaseProxy* p = b.getBroadphaseHandle();
        btVector3 min = p->m_aabbMin, max = p->m_aabbMax;
        b.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(at)));
        raw.world.updateSingleAabb(&b);
        min.setMin(p->m_aabbMin);
        max.setMax(p->m_aabbMax);
        struct Wake : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (!o->isStaticOrKinematicObject() && o->getActivationState() != ACTIVE_TAG &&
                    o->getActivationState() != DISABLE_DEACTIVATION)
                    o->activate(true);
                return true;
            }
        } wake;
        const btVector3 pad(0.01f, 0.01f, 0.01f);
        raw.broadphase.aabbTest(min - pad, max + pad, wake);
    }
    int awake() const {
        int n = 0;
        for (const btRigidBody* b : props) n += b->isActive() ? 1 : 0;
        return n;
    }
};

void BM_SceneEngine(benchmark::State& state) {
    EngineScene s;
    const long before = s.events();
    for (auto _ : state) s.frame();
    state.counters["events/step"] =
        static_cast<double>(s.events() - before) / static_cast<double>(state.iterations());
    state.counters["awake"] = s.world.bodyCount() - s.world.sleepingBodyCount() - kMovers;
}
BENCHMARK(BM_SceneEngine)->Unit(benchmark::kMicrosecond);

void BM_SceneBullet(benchmark::State& state) {
    RawScene s;
    const long before = s.events;
    for (auto _ : state) s.frame();
    state.counters["events/step"] =
        static_cast<double>(s.events - before) / static_cast<double>(state.iterations());
    state.counters["awake"] = s.awake();
}
BENCHMARK(BM_SceneBullet)->Unit(benchmark::kMicrosecond);

// --- Sphere queries over the scene ----------------------------------------------------------

constexpr int kQueries = 64;
constexpr float kQueryRadius = 2.5f;

std::vector<jb::Vec3> queryPoints() {
    jb::Random rng(7);
    std::vector<jb::Vec3> out;
    out.reserve(kQueries);
    for (int i = 0; i < kQueries; ++i)
        out.push_back({rng.range(-26.0f, 26.0f), rng.range(0.0f, 2.0f), rng.range(-20.0f, 20.0f)});
    return out;
}

void BM_OverlapEngine(benchmark::State& state) {
    EngineScene s;
    const std::vector<jb::Vec3> points = queryPoints();
    long hits = 0;
    for (auto _ : state)
        for (const jb::Vec3& p : points) {
            std::vector<jb::Collider*> found = s.world.overlapSphere(p, kQueryRadius);
            hits += static_cast<long>(found.size());
            benchmark::DoNotOptimize(found.data());
        }
    state.counters["hits/query"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * kQueries);
}
BENCHMARK(BM_OverlapEngine)->Unit(benchmark::kMicrosecond);

void BM_OverlapBullet(benchmark::State& state) {
    RawScene s;
    const std::vector<jb::Vec3> points = queryPoints();
    btSphereShape sphere(kQueryRadius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    struct Callback : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*> hits;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObject* o = w0->getCollisionObject();
            hits.push_back(o->getCollisionShape() == probe->getCollisionShape()
                               ? w1->getCollisionObject()
                               : o);
            return 0;
        }
        const btCollisionObject* probe = nullptr;
    };
    long hits = 0;
    for (auto _ : state)
        for (const jb::Vec3& p : points) {
            Callback cb;
            cb.probe = &probe;
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(p)));
            s.raw.world.contactTest(&probe, cb);
            std::sort(cb.hits.begin(), cb.hits.end());
            cb.hits.erase(std::unique(cb.hits.begin(), cb.hits.end()), cb.hits.end());
            hits += static_cast<long>(cb.hits.size());
            benchmark::DoNotOptimize(cb.hits.data());
        }
    state.counters["hits/query"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * kQueries);
}
BENCHMARK(BM_OverlapBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int status = jb::bench::runRatioBenchmarks(argc, argv,
                                               {{"BM_EngineWorldStep", "BM_BareBulletStep", 0},
                                                {"BM_TowerEngine", "BM_TowerBullet", 0},
                                                {"BM_SceneEngine", "BM_SceneBullet", 1.1},
                                                {"BM_OverlapEngine", "BM_OverlapBullet", 1.1}});
    // The paired rounds too, unless a filter leaves the tower out.
    bool tower = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_filter=", 0) == 0)
            tower = std::string(argv[i]).find("Tower") != std::string::npos;
    if (tower) status |= towerRounds(1.05);
    return status;
}

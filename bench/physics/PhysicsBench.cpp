// 2,000 bodies resting on a ground plane, stepped through the engine's physics world (sync,
// simulate, write back, diff and dispatch the contacts to a behaviour on every body) against
// the same scene stepped in bare Bullet. The ratio is the cost of the facade.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "bench/common/RatioMain.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"

namespace {

constexpr int kBodies = 2000;
constexpr int kSettleSteps = 60;

/// Grid position of body i: rows of 50 on the ground, 1.5 m apart; every other one a sphere.
jb::Vec3 slot(int i) {
    return {(i % 50) * 1.5f - 37.5f, 0.5f, (i / 50) * 1.5f - 30.0f};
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
    for (int i = 0; i < kSettleSteps; ++i) world.physicsStep(jb::Clock::kFixedDeltaTime);
    for (auto _ : state) world.physicsStep(jb::Clock::kFixedDeltaTime);
    long events = 0;
    for (Counter* c : counters) events += c->events;
    state.counters["bodies"] = kBodies;
    state.counters["touching"] = world.touchingPairCount();
    state.counters["events/step"] =
        static_cast<double>(events) / static_cast<double>(state.iterations() + kSettleSteps);
}
BENCHMARK(BM_EngineWorldStep)->Unit(benchmark::kMillisecond);

void BM_BareBulletStep(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    btBoxShape groundShape({50, 0.5f, 50});
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addCollisionObject(&ground);
    btBoxShape box({0.5f, 0.5f, 0.5f});
    btSphereShape sphere(0.5f);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i) {
        btCollisionShape* shape = i % 2 == 0 ? static_cast<btCollisionShape*>(&box) : &sphere;
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
        const jb::Vec3 p = slot(i);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z});
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
    }
    for (int i = 0; i < kSettleSteps; ++i) world.stepSimulation(jb::Clock::kFixedDeltaTime, 0);
    for (auto _ : state) world.stepSimulation(jb::Clock::kFixedDeltaTime, 0);
    state.counters["bodies"] = kBodies;
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return jb::bench::runRatioBenchmarks(argc, argv,
                                         {{"BM_EngineWorldStep", "BM_BareBulletStep", 2.0}});
}

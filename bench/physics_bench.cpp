// One physics step of a scene where the crates have settled: 50 dynamic bodies, a raycast vehicle
// driving, 200 static colliders; a busy one: 60 crates pushed about so they stay awake and collide,
// triggers they keep crossing, the vehicle driving; the steps of 50 awake bodies while a panel of plain
// objects is toggled, with the body re-syncs; and the 2D overlap check over 1,000 moving colliders, with
// the broad phase and without. Heap allocations per step are counted by a hook. rawRatio/N steps N awake
// crates pushed about in the engine and, in the same run, the same crates in a bare Bullet world built as
// the engine builds its own (same broad phase, solver, shapes, mass, friction, damping and step), and
// reports the engine's step time over Bullet's as raw_ratio.
//
//   build/default/bin/gw_bench_physics [--benchmark_filter=busyStep]
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/registration.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"

#include "bench/alloc_hook.hpp"

#ifndef GW_SOURCE_DIR
#define GW_SOURCE_DIR "."
#endif

namespace {

using namespace engine;

void physicsStep(benchmark::State& state) {
    Registry reg;
    physics::registerComponents(reg);
    Runtime rt(reg, std::string(GW_SOURCE_DIR) + "/assets");
    auto* input = rt.addSystem(std::make_unique<Input>());
    auto* physics = rt.addSystem(std::make_unique<PhysicsSystem>());
    rt.instantiate("test/ground");
    // 200 static posts in a ring around the arena.
    for (int i = 0; i < 200; ++i) {
        auto* o = rt.createObject("Post");
        float a = float(i) / 200.0f * 6.2831853f;
        o->transform().setPosition({std::cos(a) * 60.0f, 1.0f, std::sin(a) * 60.0f});
        o->addComponent<BoxCollider>()->setSize({1, 2, 1});
    }
    // 50 crates stacked in piles, awake and colliding.
    for (int i = 0; i < 50; ++i) {
        auto* o = rt.createObject("Crate");
        o->transform().setPosition({float(i % 10) * 1.5f - 7.0f, 0.5f + float(i / 10) * 1.05f, 15.0f});
        o->addComponent<BoxCollider>();
        o->addComponent<RigidBody>()->setMass(20);
    }
    SceneObject* vehicle = rt.instantiate("test/vehicle", {0, 0.8f, 0}, Quat(1, 0, 0, 0));
    if (!vehicle) {
        state.SkipWithError("test/vehicle template missing");
        return;
    }
    input->feedKey(KeyCode::W, true);
    input->feedKey(KeyCode::D, true);
    const float dt = rt.time().fixedDelta();
    for (int i = 0; i < 25; ++i) rt.frame(dt);  // settle and get rolling
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        physics->physicsStep(rt, dt);
    }
    state.counters["allocs_per_step"] = double(gAllocations.load() - before) / double(state.iterations());
    state.counters["bodies"] = physics->bodyCount();
    state.counters["static"] = physics->staticColliderCount();
    rt.shutdown();
}
BENCHMARK(physicsStep)->Unit(benchmark::kMicrosecond);

// Tallies what the busy scene's triggers hear, so the bench shows they really are crossed.
struct TriggerTally : Component {
    uint64_t enters = 0, stays = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerStay(Collider&) override { ++stays; }
};

void busyStep(benchmark::State& state) {
    Registry reg;
    physics::registerComponents(reg);
    reg.type<TriggerTally>("TriggerTally");
    Runtime rt(reg, std::string(GW_SOURCE_DIR) + "/assets");
    auto* input = rt.addSystem(std::make_unique<Input>());
    auto* physics = rt.addSystem(std::make_unique<PhysicsSystem>());
    rt.instantiate("test/ground");
    for (int i = 0; i < 200; ++i) {
        auto* o = rt.createObject("Post");
        float a = float(i) / 200.0f * 6.2831853f;
        o->transform().setPosition({std::cos(a) * 60.0f, 1.0f, std::sin(a) * 60.0f});
        o->addComponent<BoxCollider>()->setSize({1, 2, 1});
    }
    // Four trigger volumes over the crates' yard.
    std::vector<TriggerTally*> tallies;
    for (int i = 0; i < 4; ++i) {
        auto* o = rt.createObject("Zone");
        o->transform().setPosition({float(i % 2) * 8.0f - 4.0f, 1.0f, 15.0f + float(i / 2) * 6.0f - 3.0f});
        auto* c = o->addComponent<BoxCollider>();
        c->setSize({6, 2, 5});
        c->setTrigger(true);
        tallies.push_back(o->addComponent<TriggerTally>());
    }
    // 60 crates on the ground in a 10 x 6 yard, close enough to shove each other.
    std::vector<RigidBody*> crates;
    for (int i = 0; i < 60; ++i) {
        auto* o = rt.createObject("Crate");
        o->transform().setPosition({float(i % 10) * 1.2f - 5.4f, 0.5f, 12.0f + float(i / 10) * 1.2f});
        o->addComponent<BoxCollider>();
        crates.push_back(o->addComponent<RigidBody>());
        crates.back()->setMass(20);
    }
    SceneObject* vehicle = rt.instantiate("test/vehicle", {0, 0.8f, 0}, Quat(1, 0, 0, 0));
    if (!vehicle) {
        state.SkipWithError("test/vehicle template missing");
        return;
    }
    input->feedKey(KeyCode::W, true);
    input->feedKey(KeyCode::D, true);
    const float dt = rt.time().fixedDelta();
    for (int i = 0; i < 25; ++i) rt.frame(dt);
    // Each crate pushed along a heading that turns with time: they keep sliding into one another.
    uint64_t step = 0;
    auto push = [&] {
        ++step;
        for (size_t i = 0; i < crates.size(); ++i) {
            float a = float(step) * 0.05f + float(i) * 2.399f;
            crates[i]->wakeUp();
            crates[i]->addForce(Vec3(std::cos(a), 0, std::sin(a)) * 300.0f);
        }
    };
    for (int i = 0; i < 100; ++i) {  // lists reach their size
        push();
        physics->physicsStep(rt, dt);
    }
    uint64_t enters = 0, stays = 0;
    for (auto* t : tallies) enters -= t->enters, stays -= t->stays;
    const Vec3 start = vehicle->transform().position();
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        push();
        physics->physicsStep(rt, dt);
    }
    const uint64_t allocs = gAllocations.load() - before;
    if (alloc_hook::sitesWanted()) {
        alloc_hook::recordSites(true);
        for (int i = 0; i < 200; ++i) {
            push();
            physics->physicsStep(rt, dt);
        }
        alloc_hook::recordSites(false);
        alloc_hook::printSites("busyStep", 200);
    }
    for (auto* t : tallies) enters += t->enters, stays += t->stays;
    int awake = 0;
    for (RigidBody* c : crates) awake += !c->isSleeping();
    state.counters["allocs_per_step"] = double(allocs) / double(state.iterations());
    state.counters["awake"] = awake;
    state.counters["bodies"] = physics->bodyCount();
    state.counters["trigger_enters"] = double(enters);
    state.counters["trigger_stays_per_step"] = double(stays) / double(state.iterations());
    state.counters["vehicle_moved_m"] = glm::length(vehicle->transform().position() - start);
    rt.shutdown();
}
BENCHMARK(busyStep)->Unit(benchmark::kMicrosecond);

// 1,000 2D colliders (boxes and circles, some turned) drifting over a 1280 x 720 panel; arg 1 with the
// broad phase, arg 0 testing every pair.
void overlap2d(benchmark::State& state) {
    Registry reg;
    physics::registerComponents(reg);
    Runtime rt(reg, std::string(GW_SOURCE_DIR) + "/assets");
    auto* physics = rt.addSystem(std::make_unique<PhysicsSystem>());
    physics->setOverlapBroadPhase(state.range(0) != 0);
    std::vector<SceneObject*> items;
    uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < 1000; ++i) {
        auto* o = rt.createObject("Item");
        o->transform().setPosition({rnd() * 1280.0f, rnd() * 720.0f, 0});
        o->transform().setEulerAngles({0, 0, rnd() * 90.0f});
        if (i % 2)
            o->addComponent<CircleCollider2D>()->radius = 4 + rnd() * 10;
        else
            o->addComponent<BoxCollider2D>()->size = {8 + rnd() * 20, 8 + rnd() * 20};
        items.push_back(o);
    }
    const float dt = rt.time().fixedDelta();
    rt.frame(dt);
    uint64_t step = 0;
    auto drift = [&] {
        ++step;
        for (size_t i = 0; i < items.size(); i += 2) {
            Vec3 p = items[i]->transform().position();
            p.x = std::fmod(p.x + 3.0f + 1280.0f, 1280.0f);
            items[i]->transform().setPosition(p);
        }
    };
    for (int i = 0; i < 10; ++i) {
        drift();
        physics->physicsStep(rt, dt);
    }
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        drift();
        physics->physicsStep(rt, dt);
    }
    state.counters["allocs_per_step"] = double(gAllocations.load() - before) / double(state.iterations());
    state.counters["overlapping_pairs"] = physics->overlap2DPairCount();
    rt.shutdown();
}
BENCHMARK(overlap2d)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 50 awake crates and a UI-like panel of 40 objects switched off and on every step: the steps should
// sync no body, since nothing happened to any. Reported as body re-syncs per toggle (expected 0).
void panelToggle(benchmark::State& state) {
    Registry reg;
    physics::registerComponents(reg);
    Runtime rt(reg, std::string(GW_SOURCE_DIR) + "/assets");
    auto* physics = rt.addSystem(std::make_unique<PhysicsSystem>());
    rt.instantiate("test/ground");
    std::vector<RigidBody*> crates;
    for (int i = 0; i < 50; ++i) {
        auto* o = rt.createObject("Crate");
        o->transform().setPosition({float(i % 10) * 1.5f - 7.0f, 0.5f + float(i / 10) * 1.05f, 15.0f});
        o->addComponent<BoxCollider>();
        crates.push_back(o->addComponent<RigidBody>());
        crates.back()->setMass(20);
    }
    SceneObject* panel = rt.createObject("Panel");
    for (int i = 0; i < 40; ++i) rt.createObject("Item", &panel->transform());
    const float dt = rt.time().fixedDelta();
    for (int i = 0; i < 5; ++i) rt.frame(dt);
    const uint64_t before = physics->bodySyncCount();
    uint64_t toggles = 0;
    for (auto _ : state) {
        for (RigidBody* c : crates) c->wakeUp();  // all 50 stay awake
        panel->setActive(!panel->activeSelf());
        ++toggles;
        physics->physicsStep(rt, dt);
    }
    const uint64_t resyncs = physics->bodySyncCount() - before;
    int awake = 0;
    for (RigidBody* c : crates) awake += !c->isSleeping();
    state.counters["awake"] = awake;
    state.counters["resyncs_per_toggle"] = toggles ? double(resyncs) / double(toggles) : 0.0;
    std::printf("panel toggles %llu, awake bodies %d, body re-syncs %llu\n",
                static_cast<unsigned long long>(toggles), awake, static_cast<unsigned long long>(resyncs));
    rt.shutdown();
}
BENCHMARK(panelToggle)->Unit(benchmark::kMicrosecond);

// The baseline: Bullet alone, with the bodies the engine makes for a crate (a compound holding one box,
// its inertia from the compound, friction 0.6, angular damping from a drag of 0.05) on a static box of
// ground, stepped once a fixed step with no sub-steps, solver order fixed.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(100, 0.5f, 100)};
    btCollisionObject ground;
    btBoxShape crateShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setFriction(0.6f);
        world.addCollisionObject(&ground);
    }
    ~RawWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    void addCrate(Vec3 at, float mass) {
        auto c = std::make_unique<btCompoundShape>();
        c->addChildShape(btTransform::getIdentity(), &crateShape);
        btVector3 inertia;
        c->calculateLocalInertia(mass, inertia);
        states.push_back(std::make_unique<btDefaultMotionState>(
            btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z))));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), c.get(), inertia);
        auto b = std::make_unique<btRigidBody>(info);
        b->setDamping(0, 1 - std::exp(-0.05f));
        b->setFriction(0.6f);
        b->setRestitution(0);
        world.addRigidBody(b.get());
        compounds.push_back(std::move(c));
        bodies.push_back(std::move(b));
    }
};

void rawRatio(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Registry reg;
    physics::registerComponents(reg);
    Runtime rt(reg, std::string(GW_SOURCE_DIR) + "/assets");
    auto* physics = rt.addSystem(std::make_unique<PhysicsSystem>());
    rt.instantiate("test/ground");
    RawWorld raw;
    // A square yard of crates 1.2 m apart, close enough to shove each other.
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    std::vector<RigidBody*> crates;
    for (int i = 0; i < n; ++i) {
        const Vec3 at(float(i % side) * 1.2f - float(side) * 0.6f, 0.5f, float(i / side) * 1.2f + 10.0f);
        auto* o = rt.createObject("Crate");
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>();
        crates.push_back(o->addComponent<RigidBody>());
        crates.back()->setMass(20);
        raw.addCrate(at, 20);
    }
    const float dt = rt.time().fixedDelta();
    // Both yards get the same shoves: each crate along a heading that turns with time.
    uint64_t step = 0;
    auto ours = [&] {
        for (size_t i = 0; i < crates.size(); ++i) {
            const float a = float(step) * 0.05f + float(i) * 2.399f;
            crates[i]->wakeUp();
            crates[i]->addForce(Vec3(std::cos(a), 0, std::sin(a)) * 300.0f);
        }
        physics->physicsStep(rt, dt);
    };
    auto bare = [&] {
        for (size_t i = 0; i < raw.bodies.size(); ++i) {
            const float a = float(step) * 0.05f + float(i) * 2.399f;
            raw.bodies[i]->activate(true);
            raw.bodies[i]->applyCentralForce(btVector3(std::cos(a), 0, std::sin(a)) * 300.0f);
        }
        raw.world.stepSimulation(dt, 0, dt);
    };
    for (int i = 0; i < 100; ++i, ++step) {  // settle on the ground; lists reach their size
        ours();
        bare();
    }
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, rawSeconds = 0;
    const uint64_t before = gAllocations.load();
    uint64_t rawAllocs = 0;
    for (auto _ : state) {
        // Which world goes first alternates, so neither always finds the caches warm.
        for (int k = 0; k < 2; ++k) {
            const bool oursNow = (k == 0) == (step % 2 == 0);
            const uint64_t a0 = gAllocations.load();
            const auto t0 = Clock::now();
            if (oursNow)
                ours();
            else
                bare();
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            (oursNow ? oursSeconds : rawSeconds) += s;
            if (!oursNow) rawAllocs += gAllocations.load() - a0;
        }
        ++step;
    }
    int awake = 0, rawAwake = 0;
    for (RigidBody* c : crates) awake += !c->isSleeping();
    for (auto& b : raw.bodies) rawAwake += b->isActive();
    const double steps = double(state.iterations());
    state.counters["raw_ratio"] = oursSeconds / rawSeconds;
    state.counters["ours_us"] = oursSeconds / steps * 1e6;
    state.counters["raw_us"] = rawSeconds / steps * 1e6;
    state.counters["awake"] = awake;
    state.counters["raw_awake"] = rawAwake;
    state.counters["allocs_per_step"] = double(gAllocations.load() - before - rawAllocs) / steps;
    rt.shutdown();
}
BENCHMARK(rawRatio)->Arg(25)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!alloc_hook::selfTest()) {
        std::fprintf(stderr, "the allocation hook misses an allocator entry point\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

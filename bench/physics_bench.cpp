// One physics step of a scene where the crates have settled: 50 dynamic bodies, a raycast vehicle
// driving, 200 static colliders; a busy one: 60 crates pushed about so they stay awake and collide,
// triggers they keep crossing, the vehicle driving; the steps of 50 awake bodies while a panel of plain
// objects is toggled, with the body re-syncs; and the 2D overlap check over 1,000 moving colliders, with
// the broad phase and without. Heap allocations per step are counted by a hook.
//
//   build/default/bin/gw_bench_physics [--benchmark_filter=busyStep]
#include <benchmark/benchmark.h>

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

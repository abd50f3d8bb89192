// One physics step of a busy scene: 50 dynamic bodies, a raycast vehicle driving, 200 static colliders;
// and the steps of 50 awake bodies while a panel of plain objects is toggled, with the body re-syncs.
//
//   build/default/bin/gw_bench_physics
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/registration.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"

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
    for (auto _ : state) {
        physics->physicsStep(rt, dt);
    }
    state.counters["bodies"] = physics->bodyCount();
    state.counters["static"] = physics->staticColliderCount();
    rt.shutdown();
}
BENCHMARK(physicsStep)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();

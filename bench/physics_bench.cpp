// One physics step of a busy scene: 50 dynamic bodies, a raycast vehicle driving, 200 static colliders.
#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace

BENCHMARK_MAIN();

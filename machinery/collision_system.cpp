#include "machinery/collision_system.hpp"

#include "camera/camera_shake.hpp"
#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/references.hpp"

namespace {
constexpr double kRemoveAfter = 8.0;  // the blown object stays while its effect plays out
constexpr double kFailAfter = 2.0;
}  // namespace

void CollisionSystem::onCollisionEnter(const engine::Collision& c) {
    engine::SceneObject& other = c.object();
    if (other.compareTag("Fire") && !blast) {
        // One blast per vehicle: the vehicle's other colliders touching the same charge in this step, or a
        // second charge later, do nothing.
        blast = true;
        obj = &other;
        if (ExplosionEffect.empty())
            runtime().log().errorf("CollisionSystem on {}: no ExplosionEffect to show at {}", name(),
                                   other.name());
        else
            runtime().instantiate(ExplosionEffect, other.transform().position(), other.transform().rotation(),
                                  &other.transform());
        startRoutine(destroyLater(obj));
        if (auto* shake = runtime().findObjectOfType<CameraShake>()) shake->Cam_Shake();
        invoke("LevelFailOnHit", kFailAfter);
    }
    if (other.compareTag("walls"))
        if (auto* wall = other.getComponent<walleffectPlayerhit>()) wall->hit();
}

engine::Routine CollisionSystem::destroyLater(engine::Ref<engine::SceneObject> target) {
    co_await engine::seconds(kRemoveAfter);
    if (target) runtime().destroy(target.get());
}

// Driving into an explosive loses a running level; outside a level (a showcase) it only blows up.
void CollisionSystem::LevelFailOnHit() {
    if (!References::Instance || !References::levelstart) return;
    if (auto* run = runtime().findObjectOfType<GamePlayManag>()) run->LevelFail();
}

void walleffectPlayerhit::hit() {
    auto& children = transform().children();
    if (children.empty()) return;
    children.front()->object().setActive(true);
}

void CollisionSystem::describe(engine::TypeBuilder<CollisionSystem>& b) {
    GW_FIELD(b, ExplosionEffect);
    b.op("LevelFailOnHit", &CollisionSystem::LevelFailOnHit);
}

void walleffectPlayerhit::describe(engine::TypeBuilder<walleffectPlayerhit>& b) {
    b.op("hit", &walleffectPlayerhit::hit);
}

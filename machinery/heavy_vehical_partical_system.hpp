#pragma once
// Dust and tyre trails while a machine moves fast on the ground, brake lights and reversing lights. Reads
// the machine's body and wheels; never changes its motion.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/effects.hpp"

class HeavyVehicalParticalSystem : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<HeavyVehicalParticalSystem>& b);
    engine::Ref<engine::RigidBody> Body;
    std::vector<engine::Ref<engine::ParticleSystem>> DustEmitter;
    std::vector<engine::Ref<engine::TrailRenderer>> Trail;
    std::vector<engine::Ref<engine::LensFlare>> BackLights;
    std::vector<engine::Ref<engine::LensFlare>> MovingBackLights;
    std::vector<engine::Ref<engine::LensFlare>> FrontLight;  // headlamps: left as content sets them
    std::vector<engine::Ref<engine::WheelCollider>> Wheels;
    float MaxBrightNess = 0.6f;

    void update() override;

    engine::Vec3 lastVelocity() const { return velocity; }
    engine::Vec3 lastLocalVelocity() const { return localVel; }

  private:
    bool onGround();
    engine::Vec3 velocity{0.0f};
    engine::Vec3 localVel{0.0f};
    engine::RaycastHit hit;
};

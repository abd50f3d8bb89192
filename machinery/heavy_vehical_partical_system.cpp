#include "machinery/heavy_vehical_partical_system.hpp"

#include "engine/core/registration.hpp"

namespace {
constexpr float kDustSpeed = 2.0f;      // units a second; at or below it the dust settles
constexpr float kGroundRay = 5.0f;      // how far below the machine the ground may be
constexpr float kReversing = -0.5f;     // local forward speed below which the machine backs up
constexpr float kDimBrakeLight = 0.1f;  // tail lamps glow faintly with the brakes off
}  // namespace

bool HeavyVehicalParticalSystem::onGround() {
    if (!engine::physics::raycast(*this, transform().position(), engine::Vec3(0, -1, 0), hit, kGroundRay))
        return false;
    return hit.collider && hit.tag() == "ground";
}

void HeavyVehicalParticalSystem::update() {
    if (Body) {
        const float speed = glm::length(Body->velocity());
        if (speed <= kDustSpeed) {
            for (auto& d : DustEmitter)
                if (d && d->isEmitting()) d->stop();
            for (auto& t : Trail)
                if (t) t->emitting = false;
        } else if (onGround()) {
            for (auto& d : DustEmitter)
                if (d && !d->isEmitting()) d->play();  // a stopped one may still show its last puffs
            for (auto& t : Trail)
                if (t) t->emitting = true;
        }
        if (!BackLights.empty()) {
            velocity = Body->velocity();
            localVel = transform().inverseTransformDirection(velocity);
            const float b = localVel.z < kReversing ? MaxBrightNess : 0.0f;
            for (auto& f : MovingBackLights)
                if (f) f->brightness = b;
        }
    }
    if (!Wheels.empty() && Wheels[0]) {
        const float b = Wheels[0]->brakeTorque > 0 ? MaxBrightNess : kDimBrakeLight;
        for (auto& f : BackLights)
            if (f) f->brightness = b;
    }
}

void HeavyVehicalParticalSystem::describe(engine::TypeBuilder<HeavyVehicalParticalSystem>& b) {
    GW_FIELD(b, Body);
    GW_FIELD(b, DustEmitter);
    GW_FIELD(b, Trail);
    GW_FIELD(b, BackLights);
    GW_FIELD(b, MovingBackLights);
    GW_FIELD(b, FrontLight);
    GW_FIELD(b, Wheels);
    GW_FIELD(b, MaxBrightNess);
}

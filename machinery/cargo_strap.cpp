#include "machinery/cargo_strap.hpp"

#include <glm/geometric.hpp>

#include "engine/core/math.hpp"
#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"

void CargoStrap::start() {
    // Where the load was set down on its bed.
    strappedAt_ = transform().localPosition();
    strappedTurn_ = transform().localRotation();
    strapped_ = true;
}

void CargoStrap::fixedUpdate() {
    engine::Transform& t = transform();
    if (!strapped_ || !t.parent()) return;
    // Between the steps the bed moves and carries the load's place with it; the body's own velocity would
    // move it a second time, and the way the bed turned under it would slide it off. The straps keep it
    // still on the bed instead.
    if (glm::distance(t.localPosition(), strappedAt_) > Slack) t.setLocalPosition(strappedAt_);
    if (engine::angleBetween(t.localRotation(), strappedTurn_) > AngleSlack)
        t.setLocalRotation(strappedTurn_);
    if (auto* body = getComponent<engine::RigidBody>(); body && !body->isKinematic()) {
        body->setVelocity(engine::Vec3(0.0f));
        body->setAngularVelocity(engine::Vec3(0.0f));
    }
}

void CargoStrap::describe(engine::TypeBuilder<CargoStrap>& b) {
    GW_FIELD(b, Slack).range(0, 1);
    GW_FIELD(b, AngleSlack).range(0, 45);
}

#include "machinery/cargo_strap.hpp"

#include <glm/geometric.hpp>

#include "engine/core/math.hpp"
#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"

namespace {
constexpr double kWindow = 0.1;        // seconds the bed's speed change is measured over
constexpr float kPlacedSpeed = 40.0f;  // faster than anything drives: the bed was put somewhere (a reset)
constexpr double kSettle = 0.3;        // seconds after the bed is placed (a hitch, a reset) before it counts
}  // namespace

void CargoStrap::onEnable() {
    sampleCount_ = 0;
    bedKnown_ = false;
}

void CargoStrap::start() {
    // Where the load was set down on its bed.
    strappedAt_ = transform().localPosition();
    strappedTurn_ = transform().localRotation();
    strapped_ = true;
}

void CargoStrap::update() {
    engine::Transform* bed = transform().parent();
    const double dt = runtime().time().delta();
    if (!holding() || !bed || dt <= 0) return;
    const engine::Vec3 at = bed->position();
    const engine::Vec3 velocity = bedKnown_ ? (at - lastBedAt_) / static_cast<float>(dt) : engine::Vec3(0.0f);
    const bool placed = !bedKnown_ || glm::length(velocity) > kPlacedSpeed;
    lastBedAt_ = at;
    bedKnown_ = true;
    const double now = runtime().time().time();
    if (placed) {
        // A placement is no jolt, nor is the bed being set right on its hitch just after: measure afresh.
        sampleCount_ = 0;
        settledAt_ = now + kSettle;
        return;
    }
    if (now < settledAt_) return;
    if (sampleCount_ == static_cast<int>(samples_.size())) {
        for (size_t i = 1; i < samples_.size(); ++i) samples_[i - 1] = samples_[i];
        --sampleCount_;
    }
    samples_[static_cast<size_t>(sampleCount_++)] = {now, velocity};
    // The newest sample at least a window old.
    const Sample* from = nullptr;
    for (int i = sampleCount_ - 1; i >= 0; --i)
        if (now - samples_[static_cast<size_t>(i)].time >= kWindow) {
            from = &samples_[static_cast<size_t>(i)];
            break;
        }
    if (!from) return;
    const float change = glm::length(velocity - from->velocity) / static_cast<float>(now - from->time);
    if (change <= BreakAcceleration) return;
    // A crash: the load goes on as it was going while the bed stops under it.
    broken_ = true;
    if (auto* body = getComponent<engine::RigidBody>(); body && !body->isKinematic()) {
        body->setVelocity(from->velocity);
        body->wakeUp();
    }
    runtime().log().infof("{}: the straps gave way ({:.0f} m/s2 from {:.1f} m/s)", object().name(), change,
                          glm::length(from->velocity));
}

void CargoStrap::fixedUpdate() {
    engine::Transform& t = transform();
    if (!holding() || !t.parent()) return;
    // Between the steps the bed moves and carries the load's place with it; the body's own velocity would
    // move it a second time, and a bed that turns or leans under it would slide it off. The straps keep
    // it still on the bed instead.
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
    GW_FIELD(b, BreakAcceleration).range(1, 1000);
}

/*
 * Turns finger movement into a steering value. A press records the finger's angle, each drag adds
 * the change since the previous event to the wheel angle, and update turns the wheel back after
 * release, rotates the object and passes the value on. The centre computed in start is the base of
 * every angle, and angles are in degrees.
 */
#include "ui/uisteering_controller.hpp"

#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/ui/pointer_event.hpp"

void UisteeringController::start() {
    rect = engine::Ref<engine::LayoutRect>(getComponent<engine::LayoutRect>());
    if (!controls)
        controls = engine::Ref<engine::VehicleTouchControls>(
            object().getComponentInParent<engine::VehicleTouchControls>());
    if (!rect) {
        runtime().log().error("UisteeringController " + name() + ": no LayoutRect on the wheel");
        return;
    }
    auto c = rect->worldCorners();
    float x = c[0].x, y = c[2].y, w = c[2].x - c[0].x, h = c[2].y - c[0].y;
    // Corners 0 and 2 are opposite: from (100, 100) to (300, 300) the centre is (200, 200).
    centerPoint = engine::Vec2(x + w * 0.5f, y - h * 0.5f);
}

float UisteeringController::fingerAngle(engine::Vec2 p) const {
    engine::Vec2 d = p - centerPoint;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len <= 0) return 0;
    float cosA = engine::clamp(d.y / len, -1.0f, 1.0f);  // against the screen's up direction
    // The result runs from 0 (up) to 180 (down) and does not tell left from right; dragTo settles
    // the side.
    return std::acos(cosA) * 57.29578f;
}

void UisteeringController::onPointerDown(const engine::PointerEvent& e) {
    wheelBeingHeld = true;
    wheelPrevAngle = fingerAngle(e.position);
}

void UisteeringController::dragTo(engine::Vec2 p) {
    float a = fingerAngle(p);
    engine::Vec2 d = p - centerPoint;
    // Near the centre a tiny move swings the angle widely, so the wheel ignores it there.
    if (d.x * d.x + d.y * d.y > 20.0f * 20.0f) {
        float delta = a - wheelPrevAngle;
        // Moving down raises the angle on both halves, but is clockwise only on the right. Going
        // 30 to 50 on the right and 50 to 30 on the left both add 20.
        wheelAngle += p.x > centerPoint.x ? delta : -delta;
        wheelAngle = engine::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    }
    // Updated inside the dead zone too, so the wheel does not jump when the finger leaves it.
    wheelPrevAngle = a;
}

void UisteeringController::onDrag(const engine::PointerEvent& e) { dragTo(e.position); }

void UisteeringController::onPointerUp(const engine::PointerEvent& e) {
    dragTo(e.position);
    wheelBeingHeld = false;
}

void UisteeringController::update() {
    if (!wheelBeingHeld && !engine::approximately(wheelAngle, 0)) {
        float step = wheelReleasedSpeed * runtime().time().delta();
        // Ends exactly at zero: with 3 degrees left and a step of 5, subtracting would overshoot
        // to -2.
        if (std::abs(wheelAngle) > step)
            wheelAngle -= std::copysign(step, wheelAngle);
        else
            wheelAngle = 0;
    }
    transform().setLocalEulerAngles(engine::Vec3(0, 0, -wheelAngle));
    SteeringHorizantleValue = wheelAngle / maximumSteeringAngle;
    if (controls) controls->setSteering(SteeringHorizantleValue);
}

void UisteeringController::describe(engine::TypeBuilder<UisteeringController>& b) {
    GW_FIELD(b, SteeringHorizantleValue);
    GW_FIELD(b, controls);
}

/*
 * Places an orbiting camera from yaw, pitch and distance, and registers its fields.
 */
#include "engine/services/camera_inputs.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

void OrbitCamera::lateUpdate() {
    if (mobileInputsEnabled) {
        yaw += horizontalInput * turnSpeed;
        pitch -= verticalInput * turnSpeed;
        // Positive scroll moves closer: at distance 10, a scroll of 0.1 with zoomSpeed 20 gives 8.
        distance -= scrollInput * zoomSpeed;
    }
    // std::clamp needs its low end not above its high end; if the limits are crossed, the minimum
    // wins.
    pitch = std::clamp(pitch, minPitch, std::max(minPitch, maxPitch));
    distance = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
    if (!target) return;
    Quat q = fromEuler({pitch, yaw, 0});
    Vec3 centre = target->transform().position() + targetOffset;
    // Steps back from the centre along the view direction, so the camera faces it.
    transform().setPositionAndRotation(centre - (q * Vec3(0, 0, 1)) * distance, q);
}

void OrbitCamera::describe(TypeBuilder<OrbitCamera>& b) {
    GW_FIELD(b, target);
    GW_FIELD(b, targetOffset);
    GW_FIELD(b, distance);
    GW_FIELD(b, minDistance);
    GW_FIELD(b, maxDistance);
    GW_FIELD(b, yaw);
    GW_FIELD(b, pitch);
    GW_FIELD(b, minPitch);
    GW_FIELD(b, maxPitch);
    GW_FIELD(b, turnSpeed);
    GW_FIELD(b, zoomSpeed);
    GW_FIELD(b, mobileInputsEnabled);
    GW_FIELD(b, mobileInputsIndex);
}

void InputHoldButton::describe(TypeBuilder<InputHoldButton>& b) { b.inherit<HoldButton>(); }

}  // namespace engine

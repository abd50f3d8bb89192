#include "camera/offroad_camera_controller.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "flow/references.hpp"

void OffroadCameraController::lateUpdate() {
    engine::SceneObject* target = References::Player.get();
    if (!target) return;
    engine::Transform& t = target->transform();
    engine::Vec3 at = t.position() + engine::Vec3(0, 1.2f, 0);
    engine::Vec3 fwd = t.forward();
    fwd.y = 0;
    if (glm::length(fwd) < 1e-3f) fwd = {0, 0, 1};
    fwd = glm::normalize(fwd);
    engine::Vec3 right(fwd.z, 0, -fwd.x);
    DistanceCam = std::clamp(DistanceCam - scrollValue, MinDistance, std::max(MinDistance, MaxDistance));
    scrollValue = 0;
    engine::Vec3 eye;
    switch (camType) {
        case CamType::Point1:  // left of the machine
            eye = at - right * 9.0f + engine::Vec3(0, 3, 0);
            break;
        case CamType::Point2:  // the other side, a little behind
            eye = at + right * 9.0f - fwd * 3.0f + engine::Vec3(0, 3, 0);
            break;
        case CamType::Point4:  // from above
            eye = at - fwd * 2.0f + engine::Vec3(0, 18, 0);
            break;
        default:  // behind and above, the chase view
            eye = at - fwd * DistanceCam + engine::Vec3(0, DistanceCam * 0.45f, 0);
            break;
    }
    float k = std::min(1.0f, smoothing * runtime().time().delta());
    engine::Vec3 pos = transform().position();
    if (glm::length(eye - pos) > 40.0f) k = 1;  // a new level: no long glide in from afar
    pos += (eye - pos) * k;
    transform().setPositionAndRotation(pos, engine::lookRotation(at - pos));
}

void OffroadCameraController::describe(engine::TypeBuilder<OffroadCameraController>& b) {
    GW_FIELD(b, camType);
    GW_FIELD(b, DistanceCam);
    GW_FIELD(b, MinDistance);
    GW_FIELD(b, MaxDistance);
    b.op("ZoomIn", &OffroadCameraController::ZoomIn);
    b.op("ZoomOut", &OffroadCameraController::ZoomOut);
    GW_FIELD(b, smoothing);
}

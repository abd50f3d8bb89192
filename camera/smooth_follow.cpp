/*
 * Places the camera behind and above a target after the frame's updates, then aims it there. Yaw
 * and height are eased from the camera's own transform, so that transform is the state carried
 * between frames. The view switches change both the target and the yaw damping.
 */
#include "camera/smooth_follow.hpp"

#include "engine/core/registration.hpp"
#include "engine/ui/touch_pad.hpp"
#include "flow/references.hpp"

void SmoothFollow::start() {
    if (!target) target = References::drivenVehicle(runtime());
}

void SmoothFollow::resetY() {
    // The full-turn test comes first because 400 would also match the next one. It gives 0, while
    // 181 gives -180, the same heading as 180. Values from -180 to 180 stay as they are.
    if (RotationY > 360 || RotationY < -360)
        RotationY = 0;
    else if (RotationY > 180)
        RotationY = -180;
    else if (RotationY < -180)
        RotationY = 180;
}

void SmoothFollow::lateUpdate() {
    if (!target) return;
    resetY();
    if (Free) return;
    const float dt = runtime().time().delta();
    engine::Transform& cam = transform();
    const engine::Transform& t = target->transform();
    const float yaw =
        engine::lerpAngle(cam.eulerAngles().y, t.eulerAngles().y + RotationY, rotationDamping * dt);
    const float y = engine::lerp(cam.position().y, t.position().y + height, heightDamping * dt);
    // Only yaw and height lag: the horizontal distance is exact every frame, and the eased y
    // replaces the computed one.
    engine::Vec3 pos = t.position() - (engine::angleAxis(yaw, {0, 1, 0}) * engine::Vec3(0, 0, 1)) * distance;
    pos.y = y;
    cam.setPosition(pos);
    cam.lookAt(t.position());
}

void SmoothFollow::ThirdPerson() {
    // Zero damping holds the camera's own yaw while the target turns, so a turn made by
    // RotateCamera persists.
    rotationDamping = 0;
    if (thirdPerson) thirdPerson->setActive(true);
    if (firstPerson) firstPerson->setActive(false);
    target = thirdPerson;
}

void SmoothFollow::FirstPerson() {
    // At 0.02 s a frame, 15 closes 30% of the remaining angle.
    rotationDamping = 15;
    if (thirdPerson) thirdPerson->setActive(false);
    if (firstPerson) firstPerson->setActive(true);
    target = firstPerson;
}

void SmoothFollow::RotateCamera() {
    if (Free) return;
    const engine::Vec3 e = transform().localEulerAngles();
    const float turn = engine::virtualAxis(runtime(), "Mouse X") * 150 * runtime().time().delta();
    transform().setLocalEulerAngles({e.x, e.y + turn, e.z});
}

void SmoothFollow::describe(engine::TypeBuilder<SmoothFollow>& b) {
    GW_FIELD(b, target);
    GW_FIELD(b, distance);
    GW_FIELD(b, height);
    GW_FIELD(b, RotationY);
    GW_FIELD(b, rotationDamping);
    GW_FIELD(b, heightDamping);
    GW_FIELD(b, Free);
    GW_FIELD(b, isTutorial);
    GW_FIELD(b, Height);
    GW_FIELD(b, Distance);
    GW_FIELD(b, firstPerson);
    GW_FIELD(b, thirdPerson);
    b.op("HeightChange", &SmoothFollow::HeightChange);
    b.op("DistanceChange", &SmoothFollow::DistanceChange);
    b.op("ThirdPerson", &SmoothFollow::ThirdPerson);
    b.op("FirstPerson", &SmoothFollow::FirstPerson);
    b.op("RotateCamera", &SmoothFollow::RotateCamera);
    b.op("resetY", &SmoothFollow::resetY);
}

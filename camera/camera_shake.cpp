/*
 * Rolls the camera to and fro in a coroutine and then restores the angles saved at the start.
 * Cam_Shake() raises the rig's isShaking flag before the first step, and the flag drops when the
 * routine ends or the object is deactivated. running_ keeps a second routine from starting.
 */
#include "camera/camera_shake.hpp"

#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registration.hpp"

void CameraShake::start() { occ = getComponent<OffroadCameraController>(); }

void CameraShake::Cam_Shake() {
    if (running_) return;
    if (!occ) occ = getComponent<OffroadCameraController>();
    if (occ) occ->isShaking = true;
    runtime().log().info("Cam Shake");
    // Has to be read before the routine starts, because its steps work on the current angles.
    Last = transform().eulerAngles();
    running_ = true;
    startRoutine(shake());
}

engine::Routine CameraShake::shake() {
    while (i < 10) {
        engine::Vec3 e = transform().eulerAngles();
        transform().setEulerAngles({e.x, e.y, e.z + 2});
        co_await engine::seconds(0.01);
        e = transform().eulerAngles();
        transform().setEulerAngles({e.x, e.y, e.z - 2});
        ++i;
        co_await engine::seconds(0.01);
    }
    // i is a member, so without this reset the next shake would skip its loop.
    i = 0;
    transform().setEulerAngles(Last);
    running_ = false;
    OffShaking();
}

void CameraShake::onDisable() {
    // Deactivation stops the routine mid-shake: end it here so the camera is not left rolled and held.
    if (!running_ || object().activeInHierarchy()) return;
    i = 0;
    running_ = false;
    transform().setEulerAngles(Last);
    if (occ) occ->isShaking = false;
}

void CameraShake::OffShaking() {
    runtime().log().info("off Cam Shake");
    if (occ) occ->isShaking = false;
}

void CameraShake::describe(engine::TypeBuilder<CameraShake>& b) {
    GW_FIELD(b, Anim);
    b.op("Cam_Shake", &CameraShake::Cam_Shake);
    b.op("OffShaking", &CameraShake::OffShaking);
}

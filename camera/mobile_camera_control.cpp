/*
 * Orbit camera driven from lateUpdate: touches and mouse drags alter the wanted angles, distance
 * and pan offset, rotation and distance ease towards them, and the camera is then placed back from
 * the target along its view axis. Init seeds the angles and rotations from the camera's present
 * pose, so it has to run before the first update.
 */
#include "camera/mobile_camera_control.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_system.hpp"
#include "flow/references.hpp"

void mobileCameraControl::onEnable() {
    // The first enable comes before the scene's references are in place; start() covers it.
    if (started_) Init();
}

void mobileCameraControl::Init() {
    started_ = true;
    const engine::RenderSystem* rs = runtime().system<engine::RenderSystem>();
    const engine::ScreenInfo s = rs ? rs->screen() : engine::ScreenInfo{};
    const int w = s.width, h = s.height;
    // On a 1920 x 1080 screen this gives 480, 270, 1440, 810: origin first, then size.
    rectTransfor = {static_cast<float>(w / 4), static_cast<float>(h / 4), static_cast<float>(w - w / 4),
                    static_cast<float>(h - h / 4)};
    // A target already set is kept, even when Init runs again.
    if (!target) target = References::drivenVehicle(runtime());
    engine::Transform& cam = transform();
    position = cam.position();
    rotation = currentRotation = desiredRotation = cam.rotation();
    xDeg = engine::angleBetween(engine::Vec3(1, 0, 0), cam.right());
    yDeg = engine::angleBetween(engine::Vec3(0, 1, 0), cam.up());
}

float mobileCameraControl::ClampAngle(float angle, float min, float max) {
    // Takes off one turn at most: 365 becomes 5, while 85 under a limit of 80 becomes 80. The
    // inner max keeps std::clamp valid if the limits are reversed.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, std::max(min, max));
}

void mobileCameraControl::lateUpdate() {
    const engine::Input* in = runtime().system<engine::Input>();
    const float dt = runtime().time().delta();
    engine::Transform& cam = transform();
    if (in && in->touchCount() == 2) {
        const engine::Touch& a = in->getTouch(0);
        const engine::Touch& b = in->getTouch(1);
        // Subtracting each finger's delta recovers the gap before this movement. Closing from 200
        // to 180 at distance 10, with dt 0.02 and zoomRate 10, adds 0.1.
        const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        const float now = glm::length(a.position - b.position);
        // Fingers that began on one spot give no gap to measure a pinch against.
        if (before > 1e-3f)
            desiredDistance += (before - now) * dt * zoomRate * 0.0025f * std::abs(desiredDistance);
    }
    if (in && in->touchCount() == 1 && in->getTouch(0).phase == engine::TouchPhase::Moved) {
        const engine::Vec2 d = in->getTouch(0).deltaPosition;
        xDeg += d.x * xSpeed * 0.002f;
        yDeg -= d.y * ySpeed * 0.002f;
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    }
    // Drags outside the region still change the angles above; the turn shows once finger 0 is
    // inside. With dt 0.02 and damping 5, a tenth of the remaining turn is made per frame.
    if (in && in->touchCount() >= 1 && rectTransfor.contains(in->getTouch(0).position)) {
        desiredRotation = engine::fromEuler({yDeg, xDeg, 0});
        currentRotation = cam.rotation();
        rotation = engine::slerp(currentRotation, desiredRotation, dt * zoomDampening);
        cam.setRotation(rotation);
    }
    if (in && in->getMouseButtonDown(1)) {
        const engine::Vec2 m = in->mousePosition();
        FirstPosition = {m.x, m.y, 0};
        // Keeping the offset from the press lets a new drag continue where the last one ended.
        lastOffset = targetOffset;
    }
    if (in && in->getMouseButton(1)) {
        const engine::Vec2 m = in->mousePosition();
        SecondPosition = {m.x, m.y, 0};
        delta = SecondPosition - FirstPosition;
        // Measured from the press point, not summed per frame: 100 pixels right gives 0.3 units.
        // The offset is subtracted below, so the camera moves against the drag.
        targetOffset = lastOffset + cam.right() * delta.x * 0.003f + cam.up() * delta.y * 0.003f;
    }
    desiredDistance = std::clamp(desiredDistance, minDistance, std::max(minDistance, maxDistance));
    // Runs without touches too, which is what lets the zoom glide on.
    currentDistance = engine::lerp(currentDistance, desiredDistance, dt * zoomDampening);
    if (!target) return;
    position =
        target->transform().position() - (rotation * engine::Vec3(0, 0, 1)) * currentDistance - targetOffset;
    cam.setPosition(position);
}

void mobileCameraControl::describe(engine::TypeBuilder<mobileCameraControl>& b) {
    GW_FIELD(b, target);
    GW_FIELD(b, targetOffset);
    GW_FIELD(b, distance);
    GW_FIELD(b, maxDistance);
    GW_FIELD(b, minDistance);
    GW_FIELD(b, xSpeed);
    GW_FIELD(b, ySpeed);
    GW_FIELD(b, yMinLimit).range(-360, 360);
    GW_FIELD(b, yMaxLimit).range(-360, 360);
    GW_FIELD(b, zoomRate);
    GW_FIELD(b, panSpeed);
    GW_FIELD(b, zoomDampening);
    b.op("Init", &mobileCameraControl::Init);
}

/*
 * Copies the player vehicle's position plus offset to this object on each update, and its yaw too
 * unless the rig is in the Free view. The target comes from References::Player in start(), with
 * one later retry.
 */
#include "camera/follow_player.hpp"

#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registration.hpp"
#include "flow/references.hpp"

void FollowPlayer::start() {
    PlayerTarget = References::Player.get();
    OffCameraC = runtime().findObjectOfType<OffroadCameraController>();
}

void FollowPlayer::update() {
    // setOnce allows one retry and one error line; without it an absent player would be logged
    // every frame.
    if (!PlayerTarget && !setOnce) {
        setOnce = true;
        PlayerTarget = References::Player.get();
        if (!PlayerTarget)
            runtime().log().error("FollowPlayer on '" + object().name() + "': no player vehicle to follow");
    }
    if (!PlayerTarget) return;
    const engine::Transform& v = PlayerTarget->transform();
    transform().setPosition(v.position() + offset);
    if (OffCameraC && OffCameraC->camType != OffroadCameraController::CamType::Free) {
        // Only yaw is taken over, so the vehicle's pitch and roll do not tilt this object.
        const engine::Vec3 own = transform().eulerAngles();
        transform().setEulerAngles({own.x, v.eulerAngles().y, own.z});
    }
}

void FollowPlayer::Restart() {
    if (transform().childCount() > 0) runtime().destroy(object().childObject(0));
    // Gives the new search its own retry.
    setOnce = false;
    start();
}

void FollowPlayer::describe(engine::TypeBuilder<FollowPlayer>& b) {
    GW_FIELD(b, PlayerTarget);
    GW_FIELD(b, speed);
    GW_FIELD(b, offset);
    b.op("Restart", &FollowPlayer::Restart);
}

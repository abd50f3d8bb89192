/*
 * Camera changes made as a machine crosses trigger volumes. Both components filter contacts by the
 * Player tag, then consult their own inside_ record, and act only when its enter() or leave()
 * returns true. ActionCam enables and disables two cameras; CameraRotationTrigger sets a mode on
 * the vehicle controller.
 */
#include "camera/action_cam.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "state/collider_tags.hpp"

namespace {
// The machine carries its tag on its body; its colliders sit on untagged parts (cab, body).
bool isPlayer(const engine::Collider& c) { return colliderTagged(c, "Player"); }
}  // namespace

void ActionCam::start() {
    if (engine::SceneObject* o = runtime().findWithTag("MainCamera"))
        MainCam = o->getComponent<engine::Camera>();
    // Not fatal: the handlers test each camera separately, so actionCam is still switched.
    if (!MainCam) runtime().log().error("ActionCam on '" + object().name() + "': no main camera to swap out");
}

void ActionCam::onTriggerEnter(engine::Collider& other) {
    // Each of the machine's colliders enters on its own: swap once for the machine.
    if (!isPlayer(other) || !inside_.enter()) return;
    runtime().log().info("inside action cam");
    if (actionCam) actionCam->setEnabled(true);
    if (MainCam) MainCam->setEnabled(false);
}

void ActionCam::onTriggerExit(engine::Collider& other) {
    // The tag test must come first: short-circuiting keeps other colliders from disturbing
    // inside_.
    if (!isPlayer(other) || !inside_.leave()) return;
    runtime().log().info("outside action cam");
    if (actionCam) actionCam->setEnabled(false);
    if (MainCam) MainCam->setEnabled(true);
}

void ActionCam::describe(engine::TypeBuilder<ActionCam>& b) {
    GW_FIELD(b, CamShow);
    GW_FIELD(b, actionCam);
}

void CameraRotationTrigger::onTriggerEnter(engine::Collider& other) {
    if (!isPlayer(other) || !inside_.enter()) return;
    // Looked up at each crossing, so a controller created after the scene started is found too.
    if (auto* vc = runtime().findObjectOfType<engine::VehicleController>())
        vc->setCameraMode(engine::VehicleCameraMode::Wheel);
}

void CameraRotationTrigger::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other) || !inside_.leave()) return;
    // The mode held before entry is not saved; leaving selects Chase regardless.
    if (auto* vc = runtime().findObjectOfType<engine::VehicleController>())
        vc->setCameraMode(engine::VehicleCameraMode::Chase);
}

void CameraRotationTrigger::describe(engine::TypeBuilder<CameraRotationTrigger>& b) { GW_FIELD(b, cam); }

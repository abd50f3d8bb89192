/*
 * Gives the registry string names for camera components and for two enumerations, then adds one
 * hook that clears static state. The strings are written out separately from the C++ identifiers,
 * so renaming a class leaves its registered name as it was. A new component in this folder needs
 * its header included above and its own line in the function below.
 */
#include "camera/registration.hpp"

#include "camera/action_cam.hpp"
#include "camera/camera_shake.hpp"
#include "camera/camera_view_angles.hpp"
#include "camera/follow_player.hpp"
#include "camera/follow_upper_body.hpp"
#include "camera/look_at_camera.hpp"
#include "camera/mobile_camera_control.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "camera/pan_and_rotate_jeep.hpp"
#include "camera/smooth_follow.hpp"
#include "camera/swipe_camera_inputs.hpp"
#include "camera/swipe_controller.hpp"
#include "engine/core/registration.hpp"

void registerCameraComponents(engine::Registry& reg) {
    // The numbers repeat CamType's values by hand, so a change to the enum must be made here too.
    // Free and Rotating take 0 and 1, which puts Point1 at 2.
    reg.enumeration<OffroadCameraController::CamType>("OffroadCameraController.CamType", {{"Free", 0},
                                                                                          {"Rotating", 1},
                                                                                          {"Point1", 2},
                                                                                          {"Point2", 3},
                                                                                          {"Point3", 4},
                                                                                          {"Point4", 5},
                                                                                          {"Point5", 6}});
    reg.add<OffroadCameraController>("OffroadCameraController");
    reg.add<FollowUpperBody>("FollowUpperBody");
    reg.enumeration<CameraViewPoints>("CameraViewPoints", {{"Sofa", 0}, {"tableview", 1}, {"jeepview", 2}});
    // The nested type gets a dotted name of its own, separate from the outer component on the next
    // line.
    reg.add<cameraViewAngles::CameraPoints>("cameraViewAngles.CameraPoints");
    reg.add<cameraViewAngles>("cameraViewAngles");
    reg.add<PanAndRotateJeep>("PanAndRotateJeep");
    reg.add<View>("View");
    reg.add<FollowPlayer>("FollowPlayer");
    reg.add<CameraShake>("CameraShake");
    reg.add<SmoothFollow>("SmoothFollow");
    reg.add<mobileCameraControl>("mobileCameraControl");
    reg.add<ActionCam>("ActionCam");
    reg.add<CameraRotationTrigger>("CameraRotationTrigger");
    reg.add<LookAtCamera>("LookAtCamera");
    reg.add<IconSizewithcameraWorld>("IconSizewithcameraWorld");
    reg.add<SwipeController>("SwipeController");
    reg.add<SwipeController1>("SwipeController1");
    reg.add<SwipeCameraInputs>("SwipeCameraInputs");
    reg.add<swipeDetectionForCamera>("swipeDetectionForCamera");
    // SwipeDirection is a static member, so it outlives the component instances. Without this hook
    // a direction left by the last swipe would still be readable after they are gone. A component
    // that gains static state needs a call here as well.
    reg.addResetHook([] {
        OffroadCameraController::resetStatics();
        SwipeController::resetStatics();
        SwipeController1::resetStatics();
        SwipeCameraInputs::resetStatics();
    });
}

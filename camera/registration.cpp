#include "camera/registration.hpp"

#include "camera/camera_view_angles.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "camera/pan_and_rotate_jeep.hpp"
#include "engine/core/registration.hpp"

void registerCameraComponents(engine::Registry& reg) {
    reg.enumeration<OffroadCameraController::CamType>("OffroadCameraController.CamType", {{"Free", 0},
                                                                                          {"Rotating", 1},
                                                                                          {"Point1", 2},
                                                                                          {"Point2", 3},
                                                                                          {"Point3", 4},
                                                                                          {"Point4", 5},
                                                                                          {"Point5", 6}});
    reg.add<OffroadCameraController>("OffroadCameraController");
    reg.enumeration<CameraViewPoints>("CameraViewPoints", {{"Sofa", 0}, {"tableview", 1}, {"jeepview", 2}});
    reg.add<cameraViewAngles::CameraPoints>("cameraViewAngles.CameraPoints");
    reg.add<cameraViewAngles>("cameraViewAngles");
    reg.add<PanAndRotateJeep>("PanAndRotateJeep");
    reg.add<View>("View");
}

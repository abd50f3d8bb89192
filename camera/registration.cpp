#include "camera/registration.hpp"

#include "camera/offroad_camera_controller.hpp"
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
}

#include "camera/registration.hpp"

#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registration.hpp"

void registerCameraComponents(engine::Registry& reg) {
    using C = OffroadCameraController;
    reg.enumeration<C::CamType>("OffroadCameraController.CamType", {{"Free", 0},
                                                                    {"Rotating", 1},
                                                                    {"Point1", 2},
                                                                    {"Point2", 3},
                                                                    {"Point3", 4},
                                                                    {"Point4", 5},
                                                                    {"Point5", 6}});
    reg.type<C>("OffroadCameraController").field("camType", &C::camType).field("smoothing", &C::smoothing);
}

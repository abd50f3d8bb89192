// The mobile camera package stand-in: its inputs turn and zoom an orbit around the target.
#include <gtest/gtest.h>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/services/camera_inputs.hpp"
#include "engine/services/registration.hpp"
#include "engine/ui/registration.hpp"

namespace {

TEST(OrbitCamera, InputsTurnAndZoomOnlyWhileMobileInputsAreOn) {
    engine::Registry reg;
    engine::ui::registerComponents(reg);
    engine::services::registerComponents(reg);
    engine::Runtime rt(reg);
    engine::SceneObject* target = rt.createObject("Target");
    target->transform().setPosition({0, 0, 0});
    auto* cam = rt.createObject("Cam")->addComponent<engine::OrbitCamera>();
    cam->target = target;
    cam->targetOffset = {0, 0, 0};
    cam->yaw = 0;
    cam->pitch = 0;
    cam->distance = 10;
    cam->horizontalInput = 4;
    cam->scrollInput = 0.05f;
    rt.frame(0.02);
    EXPECT_FLOAT_EQ(cam->yaw, 0) << "inputs wait for the mobile flag";
    // At yaw and pitch 0 the camera sits behind the target on the negative z axis, at the full
    // distance.
    EXPECT_NEAR(cam->transform().position().z, -10, 1e-4f);
    cam->mobileInputsEnabled = true;
    rt.frame(0.02);
    // The input of 4 turns the camera by 4 in a single 0.02 s frame, so it is not scaled by frame
    // time. Positive scroll moves the camera closer.
    EXPECT_FLOAT_EQ(cam->yaw, 4);
    EXPECT_FLOAT_EQ(cam->distance, 9);
    engine::Vec3 p = cam->transform().position();
    EXPECT_NEAR(glm::length(p), 9, 1e-4f);
    // The sideways offset is about 9 * sin(4°) = 0.63, so this bound only rules out a much larger
    // turn.
    EXPECT_GT(p.x, -1);
    EXPECT_NEAR(glm::dot(cam->transform().forward(), glm::normalize(-p)), 1, 1e-4f) << "looks at the target";
    // Bounds hold, even when the minimum is set above the maximum.
    cam->verticalInput = -500;
    cam->minDistance = 12;
    cam->maxDistance = 5;
    rt.frame(0.02);
    // Negative vertical input raises the pitch, here far enough to stop at the upper limit.
    EXPECT_FLOAT_EQ(cam->pitch, cam->maxPitch);
    // With the limits crossed, the minimum of 12 wins over the maximum of 5.
    EXPECT_FLOAT_EQ(cam->distance, 12);
}

}  // namespace

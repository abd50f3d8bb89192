// The garage showroom: the model turned by one finger after ten frames, pinched by two, and the camera's
// menu and garage views.
#include <gtest/gtest.h>

#include "camera/camera_view_angles.hpp"
#include "camera/pan_and_rotate_jeep.hpp"
#include "engine/input/input.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Showroom : ::testing::Test {
    testing_support::TestWorld w;
    engine::SceneObject* model = nullptr;
    PanAndRotateJeep* pan = nullptr;
    void SetUp() override {
        w.attachGame();
        model = w.rt().createObject("Model");
        engine::SceneObject* ctl = w.rt().createObject("CameraControl");
        pan = ctl->addComponent<PanAndRotateJeep>();
        pan->m_objecttorotate = engine::Ref<engine::SceneObject>(model);
        pan->m_minScale = 1;
        pan->m_maxScale = 2;
        w.step();
    }
    float yaw() { return model->transform().eulerAngles().y; }
};

TEST_F(Showroom, OneFingerTurnsOnlyAfterTenFramesAtTwoHundredDegreesASecond) {
    // A flick of ten frames (the last one lifting) turns nothing.
    for (int f = 0; f < 9; ++f) {
        w.input().feedTouch(0, engine::Vec2(500.0f + 5.0f * float(f), 300), true);
        w.step(0.01);
    }
    EXPECT_FLOAT_EQ(yaw(), 0);
    w.input().feedTouch(0, engine::Vec2(550, 300), false);
    w.step(0.01);  // the lifted touch still shows in this frame
    w.step(0.01);
    EXPECT_EQ(pan->oneTouchFrames(), 0);

    // Held still for twenty frames: nothing either.
    for (int f = 0; f < 20; ++f) {
        w.input().feedTouch(0, engine::Vec2(500, 300), true);
        w.step(0.01);
    }
    EXPECT_FLOAT_EQ(yaw(), 0);
    // Moving right one pixel a frame for ten frames: -200 deg/s for 0.1 s.
    for (int f = 1; f <= 10; ++f) {
        w.input().feedTouch(0, engine::Vec2(500.0f + float(f), 300), true);
        w.step(0.01);
    }
    EXPECT_NEAR(yaw(), 340, 0.01f);
    // And left again, twice as far per frame: the same rate the other way.
    for (int f = 1; f <= 10; ++f) {
        w.input().feedTouch(0, engine::Vec2(510.0f - 2.0f * float(f), 300), true);
        w.step(0.01);
    }
    EXPECT_NEAR(yaw(), 0, 0.01f);
    w.input().feedTouch(0, engine::Vec2(490, 300), false);
    w.step(0.01);
}

TEST_F(Showroom, TwoFingersScaleWithinTheLimits) {
    w.input().feedTouch(0, engine::Vec2(400, 300), true);
    w.input().feedTouch(1, engine::Vec2(500, 300), true);
    w.step();
    for (int f = 1; f <= 10; ++f) {
        w.input().feedTouch(0, engine::Vec2(400.0f - 10.0f * float(f), 300), true);
        w.input().feedTouch(1, engine::Vec2(500.0f + 10.0f * float(f), 300), true);
        w.step();
    }
    // Three times the gap, held at the largest scale.
    EXPECT_FLOAT_EQ(model->transform().localScale().x, 2);
    EXPECT_FLOAT_EQ(model->transform().localScale().z, 2);
    for (int f = 1; f <= 8; ++f) {
        w.input().feedTouch(0, engine::Vec2(300.0f + 12.0f * float(f), 300), true);
        w.input().feedTouch(1, engine::Vec2(600.0f - 12.0f * float(f), 300), true);
        w.step();
    }
    // 108 of 100 pixels: 1.08 from the scale the pinch began at.
    EXPECT_NEAR(model->transform().localScale().y, 1.08f, 1e-4f);
}

TEST_F(Showroom, MenuAndGarageViewsMoveTheCameraAndSwapTheModels) {
    ASSERT_TRUE(w.rt().loadBuildList());
    ASSERT_TRUE(w.rt().loadScene("Garage"));
    w.frames(2);
    auto* views = w.rt().findObjectOfType<cameraViewAngles>();
    ASSERT_TRUE(views);
    engine::SceneObject* cam = w.rt().find("Main Camera");
    engine::SceneObject* control = views->CameraControl.get();
    // The scene opens on the garage view.
    EXPECT_TRUE(control->activeSelf());
    EXPECT_TRUE(views->SelectionJeep->activeSelf());
    EXPECT_FALSE(views->MenuJeep->activeSelf());
    EXPECT_EQ(cam->transform().position(), views->points[2].point->transform().position());
    float y = views->MenuJeep->transform().position().y;
    views->Menuview();
    EXPECT_FALSE(control->activeSelf());
    EXPECT_FALSE(views->SelectionJeep->activeSelf());
    EXPECT_EQ(cam->transform().position(), views->points[0].point->transform().position());
    EXPECT_FLOAT_EQ(views->MenuJeep->transform().position().y, y + 1);
    views->Menuview();
    EXPECT_FLOAT_EQ(views->MenuJeep->transform().position().y, y + 2);
}

}  // namespace

// Cameras: projection both ways, the field of view's meaning, the main camera, drawing order.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

// Builds a camera on its own object, posed before the component is added. The runtime holds the
// object, so a test removes it with destroy(&c->object()) rather than deleting the pointer. Angles
// and fov are in degrees.
Camera* addCamera(engine::Runtime& rt, const char* name, Vec3 pos, Vec3 euler, float fov = 60) {
    auto* o = rt.createObject(name);
    o->transform().setPosition(pos);
    o->transform().setEulerAngles(euler);
    auto* c = o->addComponent<Camera>();
    c->fieldOfView = fov;
    return c;
}

TEST(Camera, ScreenToRayAndWorldToScreenInvertEachOther) {
    render3d_test::SceneWorld w;  // 640 x 360
    struct Pose {
        Vec3 pos, euler;
        float fov;
    } poses[] = {
        {{0, 0, 0}, {0, 0, 0}, 60}, {{3, 5, -10}, {25, 30, 0}, 45}, {{-2, 1, 4}, {-10, 200, 15}, 90}};
    // The centre, both extreme corners of the 640 x 360 view and two uneven points, so a swapped
    // axis or a wrong aspect ratio cannot cancel out.
    const Vec2 pixels[] = {{320, 180}, {0, 0}, {639, 359}, {100, 300}, {500, 20}};
    const float distances[] = {1, 7.5f, 80};
    for (const Pose& p : poses) {
        Camera* c = addCamera(w.rt(), "Cam", p.pos, p.euler, p.fov);
        for (Vec2 px : pixels)
            for (float d : distances) {
                SCOPED_TRACE(::testing::Message()
                             << "fov " << p.fov << " pixel " << px.x << "," << px.y << " d " << d);
                engine::Ray r = c->screenPointToRay(px);
                EXPECT_NEAR(glm::length(r.direction), 1, 1e-5);
                // The point lies d along a unit ray, so its pixel must be the one the ray came
                // from at each distance. s also carries a depth in z, which is what lets
                // screenToWorldPoint below pick one point on that ray.
                Vec3 s = c->worldToScreenPoint(r.point(d));
                EXPECT_NEAR(s.x, px.x, 0.05);
                EXPECT_NEAR(s.y, px.y, 0.05);
                // And back from the screen point to the same world point.
                Vec3 back = c->screenToWorldPoint(s);
                // The tolerance grows with distance because float error does: 0.001 at d = 1, 0.08
                // at d = 80.
                EXPECT_NEAR(glm::distance(back, r.point(d)), 0, 1e-3 * d);
            }
        // Destruction is completed by the step, so the next pose starts without the previous
        // camera.
        w.rt().destroy(&c->object());
        w.world.step();
    }
}

TEST(Camera, ForwardIsTheCentreAndTheFieldOfViewIsVertical) {
    render3d_test::SceneWorld w;
    Camera* c = addCamera(w.rt(), "Cam", {1, 2, 3}, {0, 90, 0}, 60);  // looking along +X
    // A yaw of 90 turns forward from +Z to +X, so from {1, 2, 3} this point is exactly 10 units
    // straight ahead.
    Vec3 ahead = c->worldToScreenPoint({11, 2, 3});
    EXPECT_NEAR(ahead.x, 320, 1e-3);
    EXPECT_NEAR(ahead.y, 180, 1e-3);
    EXPECT_NEAR(ahead.z, 10, 1e-4);  // distance in front
    // Half the field of view up from forward lands on the top edge; up is +y on screen.
    float up = 10 * std::tan(glm::radians(30.0f));
    // tan 30 is about 0.577, so the point is 5.77 up at distance 10 and lands 180 px above the
    // centre. Were the 60 degrees horizontal, it would land near y = 500 instead of 360.
    EXPECT_NEAR(c->worldToScreenPoint({11, 2 + up, 3}).y, 360, 1e-2);
    // The camera's right (-Z when facing +X) is toward larger x on screen.
    EXPECT_GT(c->worldToScreenPoint(Vec3(11, 2, 3) + c->transform().right()).x, 320);
    EXPECT_LT(c->worldToScreenPoint({-9, 2, 3}).z, 0);  // behind
}

TEST(Camera, MainIsTheEnabledMainCameraTaggedOne) {
    render3d_test::SceneWorld w;
    EXPECT_EQ(Camera::main(w.rt()), nullptr);
    Camera* other = addCamera(w.rt(), "Other", {}, {});
    Camera* first = addCamera(w.rt(), "First", {}, {});
    Camera* second = addCamera(w.rt(), "Second", {}, {});
    EXPECT_EQ(Camera::main(w.rt()), nullptr);  // none tagged
    first->object().setTag("MainCamera");
    second->object().setTag("MainCamera");
    // Both are tagged and enabled here; the one created and tagged earlier wins.
    EXPECT_EQ(Camera::main(w.rt()), first);
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(w.rt()), second);
    // This switches off the whole object, where the line for first switched off only the
    // component. Either one is enough to rule a camera out.
    second->object().setActive(false);
    EXPECT_EQ(Camera::main(w.rt()), nullptr);
    // A clone is a camera of its own.
    auto* copy = w.rt().instantiate(first->object());
    // The clone was taken while first was disabled, so it is enabled explicitly. Its tag is not
    // set again: main can only find it if the tag came along with the clone.
    copy->getComponent<Camera>()->setEnabled(true);
    EXPECT_EQ(Camera::main(w.rt()), copy->getComponent<Camera>());
    w.rt().destroy(copy);
    w.world.step();
    // Nothing qualifies any more: first is disabled, second is inactive and other has no tag.
    EXPECT_EQ(Camera::main(w.rt()), nullptr);
    (void)other;
}

TEST(Camera, CamerasDrawInDepthOrderAndDisabledOnesDoNot) {
    render3d_test::SceneWorld w;
    Camera* hud = addCamera(w.rt(), "Hud", {}, {});
    hud->depth = 5;
    hud->clearFlags = engine::CameraClear::DepthOnly;
    // The rect is in fractions of the window: 0.75 x 640 = 480, 0.75 x 360 = 270, and a quarter of
    // each side gives the 160 x 90 viewport checked below.
    hud->rect = {0.75f, 0.75f, 0.25f, 0.25f};
    Camera* world = addCamera(w.rt(), "World", {}, {});
    // Created after the hud but lower in depth, so it must come out as view 0; creation order
    // alone would put it second.
    world->depth = -1;
    Camera* off = addCamera(w.rt(), "Off", {}, {});
    off->setEnabled(false);
    w.world.step();
    // Three cameras but two views, since the disabled one adds none. This is an ASSERT because the
    // lines below index both views.
    ASSERT_EQ(w.backend().sceneViewCount(), 2);
    EXPECT_EQ(w.backend().sceneView(0).clear, engine::SceneView::Clear::Sky);
    EXPECT_EQ(w.backend().sceneView(1).clear, engine::SceneView::Clear::DepthOnly);
    EXPECT_EQ(w.backend().sceneView(1).viewport, (engine::Rect{480, 270, 160, 90}));
}

}  // namespace

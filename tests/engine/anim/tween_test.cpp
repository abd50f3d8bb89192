// Tweens: pose-to-pose moves with completion and restart, scaled and unscaled time, punch, fade, easing.
#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.hpp"

using namespace engine;
using anim_test::AnimWorld;
using anim_test::Panel;
using anim_test::Receiver;

namespace {

// Every row checks one curve at one t and then the same curve at 0 and 1, so a curve that bends
// wrongly at an end fails even if its middle value is right.
TEST(Easing, MapsTheEndsAndShapesTheMiddle) {
    struct Case {
        Ease e;
        float t, v;
    };
    // The values follow from the curves: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
    // InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625. OutBack and InBack leave the 0 to 1 range on
    // purpose. The last two rows pass t outside 0 to 1 and expect the end values, so ease must
    // clamp its input.
    for (Case c : {Case{Ease::Linear, 0.25f, 0.25f}, Case{Ease::InQuad, 0.25f, 0.0625f},
                   Case{Ease::OutQuad, 0.25f, 0.4375f}, Case{Ease::InOutQuad, 0.25f, 0.125f},
                   Case{Ease::InOutQuad, 0.75f, 0.875f}, Case{Ease::InCubic, 0.5f, 0.125f},
                   Case{Ease::OutCubic, 0.5f, 0.875f}, Case{Ease::InOutCubic, 0.25f, 0.0625f},
                   Case{Ease::InOutCubic, 0.75f, 0.9375f}, Case{Ease::InSine, 0.5f, 0.29289f},
                   Case{Ease::OutSine, 0.5f, 0.70711f}, Case{Ease::InOutSine, 0.25f, 0.14645f},
                   Case{Ease::OutBack, 0.5f, 1.08770f}, Case{Ease::InBack, 0.5f, -0.08770f},
                   Case{Ease::OutQuad, 2.0f, 1.0f}, Case{Ease::InQuad, -1.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.e) << " at " << c.t);
        // The table is rounded to five decimals, hence a looser tolerance here than at the ends.
        EXPECT_NEAR(ease(c.e, c.t), c.v, 1e-4);
        EXPECT_NEAR(ease(c.e, 0), 0, 1e-6);
        EXPECT_NEAR(ease(c.e, 1), 1, 1e-6);
    }
}

// A move from (0, 0, 0) to (10, 0, 0), yawed 90, over 1 s; completion pings the receiver.
const char* kMover = R"({"name": "Mover", "components": [
  {"type": "AnimReceiver"},
  {"type": "Tween", "duration": 1, "easing": "Linear", "fromCurrent": false, "toPosition": [10, 0, 0],
   "toRotation": [0, 90, 0],
   "onComplete": [{"target": {"ref": "."}, "component": "AnimReceiver", "call": "Ping"}]}]})";

TEST(Tween, MovesPoseToPoseCompletesOnceAndRestarts) {
    AnimWorld a;
    SceneObject* o = a.spawn("mover", kMover);
    ASSERT_NE(o, nullptr) << a.lastLog();
    // Moves the object away from both poses, so the jump to the origin after Restart can only come
    // from the tween. With fromCurrent false, this position must not become the start.
    o->transform().setPosition({3, 3, 3});
    auto* tw = o->getComponent<Tween>();
    auto* rx = o->getComponent<Receiver>();
    // The second round begins on a finished tween resting at (10, 0, 0), which shows that Restart
    // rewinds it and arms the completion event again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        tw->Restart();
        EXPECT_NEAR(glm::length(o->transform().position()), 0, 1e-5);  // the start pose, at once
        a.w().run(0.5);
        EXPECT_TRUE(tw->isPlaying());
        EXPECT_NEAR(o->transform().position().x, 5, 1e-3);
        EXPECT_NEAR(angleBetween(o->transform().rotation(), fromEuler({0, 45, 0})), 0, 0.05f);
        // The count runs on across rounds: halfway through it is 0 in the first round and 1 in the
        // second.
        EXPECT_EQ(rx->pings, round - 1);
        // Brings the total to 1.1 s, past the 1 s duration, so the last step overshoots and must
        // be cut to the end pose.
        a.w().run(0.6);
        EXPECT_TRUE(tw->isComplete());
        EXPECT_EQ(o->transform().position(), Vec3(10, 0, 0));  // lands exactly
        EXPECT_EQ(rx->pings, round);
        a.w().run(0.5);
        EXPECT_EQ(rx->pings, round);  // once per run
    }
}

TEST(Tween, PauseHoldsAndPlayResumes) {
    AnimWorld a;
    SceneObject* o = a.spawn("mover", kMover);
    ASSERT_NE(o, nullptr) << a.lastLog();
    auto* tw = o->getComponent<Tween>();
    tw->Play();
    a.w().run(0.25);
    tw->Pause();
    // Waits as long as the whole tween lasts; if paused time counted, the object would already be
    // at x = 10.
    a.w().run(1);
    EXPECT_NEAR(o->transform().position().x, 2.5f, 1e-3);
    tw->Play();
    // Only playing time counts: 0.25 + 0.25 = 0.5 s of a 1 s linear move gives x = 5. Play after
    // Pause therefore continues and does not rewind.
    a.w().run(0.25);
    EXPECT_NEAR(o->transform().position().x, 5, 1e-3);
    // Complete jumps from halfway to the end pose without another frame, and still fires
    // onComplete exactly once.
    tw->Complete();
    EXPECT_EQ(o->transform().position(), Vec3(10, 0, 0));
    EXPECT_EQ(o->getComponent<Receiver>()->pings, 1);
}

TEST(Tween, RunsOnScaledTimeUnlessToldOtherwise) {
    for (bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled);
        AnimWorld a;
        SceneObject* o = a.spawn("mover", kMover);
        ASSERT_NE(o, nullptr) << a.lastLog();
        auto* tw = o->getComponent<Tween>();
        tw->unscaledTime = unscaled;
        // Scale 0 freezes scaled time while run keeps stepping frames, so after 0.5 s only the
        // unscaled tween has moved, to x = 5.
        a.w().rt().time().setTimeScale(0);
        tw->Restart();
        a.w().run(0.5);
        EXPECT_NEAR(o->transform().position().x, unscaled ? 5.0f : 0.0f, 1e-3);
    }
}

TEST(Tween, MovesToAnotherTransformsPoseAndFollowsIt) {
    AnimWorld a;
    SceneObject* o = a.spawn("cam", R"({"name": "Rig", "children": [
      {"name": "Cam", "components": [{"type": "Tween", "duration": 1, "easing": "InOutCubic",
                                      "toTransform": {"ref": "Spot"}}]},
      {"name": "Spot", "transform": {"position": [3, 4, 5], "rotation": [10, 30, 0]}}]})");
    ASSERT_NE(o, nullptr) << a.lastLog();
    Transform& cam = o->findChild("Cam")->transform();
    Transform& spot = o->findChild("Spot")->transform();
    auto* tw = cam.object().getComponent<Tween>();
    tw->Play();
    a.w().run(0.5);
    spot.setPosition({6, 4, 5});  // the end pose is read live
    // The total is 1.1 s, so the tween has ended. An end pose captured at Play would leave the
    // camera at (3, 4, 5).
    a.w().run(0.6);
    EXPECT_NEAR(glm::length(cam.position() - Vec3(6, 4, 5)), 0, 1e-5);
    EXPECT_NEAR(angleBetween(cam.rotation(), spot.rotation()), 0, 0.05f);
}

TEST(Tween, PunchScalesUpAndBackWithoutCreepingOnRestart) {
    AnimWorld a;
    SceneObject* o = a.spawn("punch", R"({"name": "Coin", "transform": {"scale": [2, 2, 2]}, "components": [
      {"type": "Tween", "kind": "Punch", "duration": 0.5, "easing": "Linear", "punch": [0.5, 0.5, 0.5]}]})");
    ASSERT_NE(o, nullptr) << a.lastLog();
    auto* tw = o->getComponent<Tween>();
    tw->Play();
    a.w().run(0.25);
    // The punch is added to the base scale, not multiplied: 2 + 0.5 = 2.5 at half the duration.
    EXPECT_NEAR(o->transform().localScale().x, 2.5f, 1e-3);  // the peak
    // The scale is 2.5 at this moment. A restart that took it as the new base would settle at 2.5
    // instead of 2.
    tw->Restart();                                           // mid-punch
    a.w().run(0.6);
    // Compared exactly, because the end must restore the stored base rather than come close to it.
    EXPECT_EQ(o->transform().localScale(), Vec3(2.0f));
}

TEST(Tween, FadeDrivesFadeableComponentsOfTheTarget) {
    AnimWorld a;
    SceneObject* o = a.spawn("fade", R"({"name": "Popup", "components": [
      {"type": "AnimPanel"},
      {"type": "Tween", "kind": "Fade", "duration": 1, "easing": "Linear", "fromAlpha": 1, "toAlpha": 0,
       "playOnEnable": true, "fadeChildren": true}],
      "children": [{"name": "Label", "components": [{"type": "AnimPanel"}]}]})");
    ASSERT_NE(o, nullptr) << a.lastLog();
    auto* own = o->getComponent<Panel>();
    auto* child = o->findChild("Label")->getComponent<Panel>();
    a.w().run(0.5);  // playOnEnable started it when the object came in
    // The tolerance of 0.02 alpha equals 0.02 s of this one-second fade, which leaves room for
    // frame timing.
    EXPECT_NEAR(own->a, 0.5f, 2e-2);
    EXPECT_NEAR(child->a, own->a, 1e-6);
    a.w().run(0.6);
    EXPECT_EQ(own->a, 0.0f);
    // Re-enabling restarts it from the beginning.
    o->setActive(false);
    o->setActive(true);
    // No frame runs between enabling and this check, so enabling itself must apply fromAlpha.
    EXPECT_EQ(own->a, 1.0f);
}

}  // namespace

/*
 * Pins the conventions the math helpers keep: Euler triples in degrees, the order in which their
 * parts apply, the sign of angles, and what happens to factors and steps outside their range.
 * Tables of inputs and expected results drive the larger tests. Rotations are compared by the
 * angle between them or by where they send a vector, because one rotation has several Euler
 * triples and two quaternions. The moveTowards checks on final values use exact equality, since it
 * has to land on its target and not just near it.
 */
#include "engine/core/math.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Absolute, not relative. Floats near 360 are about 3e-5 apart, so degree values compared with
// this still have a few steps of slack.
constexpr float kTol = 1e-4f;

void expectVec(Vec3 got, Vec3 want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Angles compared on the circle, so 359.9999 and 0 agree.
void expectAngles(Vec3 got, Vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(deltaAngle(got.x, want.x), 0.0f, tol) << "pitch " << got.x;
    EXPECT_NEAR(deltaAngle(got.y, want.y), 0.0f, tol) << "yaw " << got.y;
    EXPECT_NEAR(deltaAngle(got.z, want.z), 0.0f, tol) << "roll " << got.z;
}

TEST(MathEuler, ReadsBackNormalisedAndEquivalent) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{370, 725, -400}, {10, 5, 320}},
        {{45, 180, 270}, {45, 180, 270}},
        {{300, 45, 10}, {300, 45, 10}},
        {{89, 10, 5}, {89, 10, 5}},
        // Pitch beyond 90 reads back as the equivalent triple with pitch in [-90, 90].
        {{120, 0, 0}, {60, 180, 180}},
        // Gimbal lock: roll folds into yaw (yaw - roll nose down, yaw + roll nose up).
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{270, 0, 45}, {270, 45, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vec3 e = toEuler(fromEuler(c.in));
        // expectAngles works on the circle and would accept 360 or -10, so the range [0, 360)
        // needs its own check.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        expectAngles(e, c.out);
        // Different triples can name one rotation, as (120, 0, 0) and (60, 180, 180) do, so the
        // rebuilt rotation is compared with the input's as well.
        EXPECT_LT(angleBetween(fromEuler(e), fromEuler(c.in)), 1e-2f);
    }
}

TEST(MathEuler, AxesAndOrderOfApplication) {
    struct Case {
        Vec3 euler, in, out;
    };
    // The rows fix the order as roll, then pitch, then yaw. In the last one, roll 60 takes +X to
    // (0.5, 0.866, 0), pitch 30 makes that (0.5, 0.75, 0.433), and yaw 45 gives x = 0.354 + 0.306
    // and z = -0.354 + 0.306.
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw turns forward to +X
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch turns forward down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll turns right to up
        // Pitch before yaw: forward goes down and stays down (yaw-first would give +X).
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        // Roll before yaw: up rolls to -X, then yaw carries it to +Z (roll-last would give -X).
        {{0, 90, 90}, {0, 1, 0}, {0, 0, 1}},
        // Right vector of Ry(45) Rx(30) Rz(60), worked by hand.
        {{30, 45, 60}, {1, 0, 0}, {0.6597396f, 0.75f, -0.0473672f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        expectVec(rotateVector(fromEuler(c.euler), c.in), c.out);
    }
}

TEST(MathRotation, AngleAxisAndSignedAngleAgreeWithYaw) {
    // The axis has length 5 on purpose: only its direction may count.
    EXPECT_LT(angleBetween(angleAxis(90, Vec3(0, 5, 0)), fromEuler(Vec3(0, 90, 0))), 1e-3f);
    EXPECT_LT(angleBetween(angleAxis(-30, Vec3(1, 0, 0)), fromEuler(Vec3(-30, 0, 0))), 1e-3f);
    EXPECT_NEAR(signedAngle(Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)), 90.0f, kTol);
    // A turn from forward towards -X is negative about +Y, matching the sign of yaw, and the
    // longer second vector must not change the angle.
    EXPECT_NEAR(signedAngle(Vec3(0, 0, 1), Vec3(-1, 0, 1), Vec3(0, 1, 0)), -45.0f, kTol);
    EXPECT_NEAR(angleBetween(fromEuler(Vec3(0, 10, 0)), fromEuler(Vec3(0, 350, 0))), 20.0f, kTol);
}

TEST(MathRotation, SlerpTakesShortArcAndClamps) {
    Quat a = fromEuler(Vec3(0, 0, 0));
    // Without a sign flip inside slerp the path to this quaternion is the 270 degree way round,
    // and the halfway point would be yaw -135 instead of 45.
    Quat b = -fromEuler(Vec3(0, 90, 0));  // same rotation, opposite hemisphere
    EXPECT_LT(angleBetween(slerp(a, b, 0.5f), fromEuler(Vec3(0, 45, 0))), 1e-2f);
    EXPECT_LT(angleBetween(slerp(a, b, 3.0f), b), 1e-2f);
    EXPECT_LT(angleBetween(slerp(a, b, -1.0f), a), 1e-2f);
}

TEST(MathRotation, RotateTowardsStepsWithoutOvershoot) {
    Quat from = fromEuler(Vec3(0, 0, 0));
    Quat to = fromEuler(Vec3(0, 90, 0));
    EXPECT_LT(angleBetween(rotateTowards(from, to, 30), fromEuler(Vec3(0, 30, 0))), 1e-2f);
    // A step larger than the 90 degrees left has to stop at the target.
    EXPECT_LT(angleBetween(rotateTowards(from, to, 500), to), 1e-3f);
}

TEST(MathRotation, LookRotationPointsForwardWithUprightUp) {
    // Several directions are not unit length, so lookRotation has to cope with any scale; the
    // expected forward is normalised for the comparison.
    const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {3, 4, -2}, {-1, -7, 0.5f}, {0.2f, 0, -5}};
    for (Vec3 d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        Quat q = lookRotation(d);
        expectVec(rotateVector(q, Vec3(0, 0, 1)), glm::normalize(d));
        EXPECT_NEAR(rotateVector(q, Vec3(1, 0, 0)).y, 0.0f, kTol);  // no roll
        EXPECT_GT(rotateVector(q, Vec3(0, 1, 0)).y, 0.0f);          // not upside down
    }
    // Straight up or down: forward still right, the turn is the smallest pitch.
    expectVec(rotateVector(lookRotation(Vec3(0, 2, 0)), Vec3(0, 0, 1)), Vec3(0, 1, 0));
    expectAngles(toEuler(lookRotation(Vec3(0, -1, 0))), Vec3(90, 0, 0));
    // A zero vector has no direction to look in, and the result is exactly the identity rather
    // than NaN from a division by zero length.
    EXPECT_EQ(lookRotation(Vec3(0)), Quat(1, 0, 0, 0));
}

TEST(MathScalar, LerpAngleGoesTheShortWay) {
    struct Case {
        float a, b, t, want;
    };
    // The result starts at a and adds the shortest difference, without wrapping: 350 to 10 is +20,
    // so t = 0.25 gives 355 and t = 1 gives 370, not 10. A factor of 4 is clamped to 1, and the
    // half turn from 0 to 180 goes the positive way.
    const Case cases[] = {
        {350, 10, 0.25f, 355}, {350, 10, 0.5f, 360}, {350, 10, 1, 370},
        {350, 10, 4, 370},     {10, 350, 0.5f, 0},   {0, 180, 0.5f, 90},
    };
    for (const Case& c : cases) EXPECT_NEAR(lerpAngle(c.a, c.b, c.t), c.want, kTol) << c.a << "->" << c.b;
}

TEST(MathScalar, MoveTowardsNeverOvershoots) {
    struct Case {
        float cur, target, step, want;
    };
    const Case cases[] = {{0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {-2, -10, 10, -10}, {5, 5, 1, 5}};
    for (const Case& c : cases) EXPECT_EQ(moveTowards(c.cur, c.target, c.step), c.want);

    // Passes 0.3, 0.6 and 0.9, then the fourth step is cut short at 1 and the remaining ones must
    // stay there.
    float x = 0;
    for (int i = 0; i < 10; ++i) {
        x = moveTowards(x, 1.0f, 0.3f);
        EXPECT_LE(x, 1.0f);
    }
    EXPECT_EQ(x, 1.0f);

    Vec3 p(0);
    const Vec3 target(3, 0, 4);
    // The target is 5 away, so a step of 2.5 covers half of it along the straight line. The next
    // step of 2.6 exceeds what is left and must give the target itself, bit for bit.
    p = moveTowards(p, target, 2.5f);
    expectVec(p, Vec3(1.5f, 0, 2));
    p = moveTowards(p, target, 2.6f);
    EXPECT_EQ(p, target);
}

TEST(MathScalar, WrapsAndAngleDifferences) {
    struct Case {
        float got, want;
    };
    // deltaAngle stays in (-180, 180], so both half turns give +180. For repeat(-1e-9f, 360),
    // adding 360 would round to 360 itself, which is outside the range, hence 0. pingPong(3, 2)
    // has climbed to 2 and come back to 1. smoothStep at 0.25 is 0.0625 * 2.5 = 0.15625 of the
    // way.
    const Case cases[] = {
        {deltaAngle(10, 350), -20},  {deltaAngle(350, 10), 20}, {deltaAngle(0, 180), 180},
        {deltaAngle(0, -180), 180},  {deltaAngle(720, 45), 45}, {repeat(7.5f, 5), 2.5f},
        {repeat(-1, 5), 4},          {repeat(-1e-9f, 360), 0},  {pingPong(3, 2), 1},
        {pingPong(5, 2), 1},         {pingPong(1.5f, 2), 1.5f}, {inverseLerp(0, 10, 5), 0.5f},
        {inverseLerp(0, 10, 20), 1}, {inverseLerp(4, 4, 9), 0}, {smoothStep(0, 10, 0.25f), 1.5625f},
        {smoothStep(0, 10, 2), 10},  {lerp(2, 4, 1.5f), 4},     {lerpUnclamped(2, 4, 1.5f), 5},
        {clamp(5, 0, 3), 3},         {clamp01(-0.5f), 0},       {float(clampInt(-7, -3, 3)), -3},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].got, cases[i].want, kTol) << "case " << i;
}

// The tolerance grows with the values: 0.5 passes at a million, while 0.0001 fails at 1 and 1e-6
// fails against zero.
TEST(MathScalar, Approximately) {
    EXPECT_TRUE(approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(approximately(0.0f, -0.0f));
    EXPECT_FALSE(approximately(1.0f, 1.0001f));
    EXPECT_FALSE(approximately(0.0f, 1e-6f));
}

TEST(MathColor, LerpClampsAndCompares) {
    Color a{0, 0, 0, 1}, b{1, 0.5f, 0.25f, 0};
    EXPECT_EQ(lerp(a, b, 0.5f), (Color{0.5f, 0.25f, 0.125f, 0.5f}));
    EXPECT_EQ(lerp(a, b, 7.0f), b);
    // Extrapolation leaves the components alone, so they may pass 1 or fall below 0.
    EXPECT_EQ(lerpUnclamped(a, b, 2.0f), (Color{2, 1, 0.5f, -1}));
    EXPECT_NE(Color{}, a);
}

}  // namespace
}  // namespace engine

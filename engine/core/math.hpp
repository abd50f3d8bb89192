#pragma once
// Math conventions over glm. Metres and degrees at every API surface. +X right, +Y up, +Z forward
// (left-handed): forward = rotation * (0,0,1). Euler angles are (pitch x, yaw y, roll z), applied roll,
// then pitch, then yaw (q = qY * qX * qZ). Positive yaw turns +Z toward +X, positive pitch turns +Z
// toward -Y (nose down), so angleAxis and signedAngle read positive as clockwise seen from the axis tip.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

// Linear colour, components nominally in 0..1; defaults to opaque white.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees (pitch, yaw, roll).
Quat fromEuler(Vec3 deg);
// Inverse of fromEuler, each angle normalised to [0, 360). Pitch comes back within [0, 90] or [270, 360);
// at pitch +-90 yaw and roll turn about the same axis, so roll reads 0 and yaw carries both.
Vec3 toEuler(Quat q);
// Rotation of `deg` about `axis` (any length; a zero axis gives the identity).
Quat angleAxis(float deg, Vec3 axis);

float clamp(float v, float lo, float hi);
float clamp01(float v);
int clampInt(int v, int lo, int hi);

// t is clamped to 0..1.
float lerp(float a, float b, float t);
Vec2 lerp(Vec2 a, Vec2 b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
Color lerp(Color a, Color b, float t);
float lerpUnclamped(float a, float b, float t);
Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t);
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
Color lerpUnclamped(Color a, Color b, float t);
// Spherical interpolation along the shorter arc; t is clamped to 0..1.
Quat slerp(Quat a, Quat b, float t);
// Interpolates angles in degrees the shorter way round; the result is not wrapped (350 -> 10 at 0.75
// gives 365).
float lerpAngle(float a, float b, float t);
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
float inverseLerp(float a, float b, float v);
// Hermite ease between from and to; t is clamped to 0..1.
float smoothStep(float from, float to, float t);

// Steps toward target by at most maxDelta without overshooting.
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Turns toward `to` by at most maxDeg degrees without overshooting; a negative step does not move.
Quat rotateTowards(Quat from, Quat to, float maxDeg);

// Nearly equal: relative tolerance 1e-6 with a tiny absolute floor, so near zero this is almost exact.
bool approximately(float a, float b);

// Shortest signed difference b - a in degrees, in (-180, 180].
float deltaAngle(float a, float b);
// t wrapped into [0, length); 0 when length <= 0.
float repeat(float t, float length);
// t bounced between 0 and length.
float pingPong(float t, float length);

// The rotation whose forward is `forward` and whose up is as close to `up` as possible. A zero forward
// gives the identity; a forward parallel to up gives the smallest turn from +Z.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
Vec3 rotateVector(Quat q, Vec3 v);
// Angle in degrees (0..180) between two rotations.
float angleBetween(Quat a, Quat b);
// Angle in degrees (0..180) between two directions; 0 if either is zero.
float angleBetween(Vec3 from, Vec3 to);
// Angle from `from` to `to` in degrees, positive when turning about `axis` by the angleAxis rule.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);

}  // namespace engine

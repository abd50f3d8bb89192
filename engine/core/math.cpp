#include "engine/core/math.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

namespace {

// Below this cos(pitch) (about 0.0002 degrees from straight up or down, a few times float noise) yaw and
// roll turn about the same axis, so the rotation is read as pure yaw.
constexpr double kGimbalCos = 4e-6;

// Degrees into [0, 360); computed in double so tiny negatives do not round up to 360.
float wrap360(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r < 0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
    return f;
}

// Smallest rotation taking unit vector a to unit vector b.
Quat fromToRotation(Vec3 a, Vec3 b) {
    float c = glm::dot(a, b);
    if (c < -1.0f + 1e-6f) {
        // Opposite: any axis perpendicular to a will do.
        Vec3 axis = glm::cross(Vec3(0, 1, 0), a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3(1, 0, 0), a);
        return glm::angleAxis(std::numbers::pi_v<float>, glm::normalize(axis));
    }
    Vec3 v = glm::cross(a, b);
    return glm::normalize(Quat(1.0f + c, v.x, v.y, v.z));
}

}  // namespace

Quat fromEuler(Vec3 deg) {
    Quat qx = glm::angleAxis(glm::radians(deg.x), Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(glm::radians(deg.y), Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(glm::radians(deg.z), Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 toEuler(Quat q) {
    double w = q.w, x = q.x, y = q.y, z = q.z;
    double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n == 0) return Vec3(0);
    w /= n, x /= n, y /= n, z /= n;
    // Rotation matrix entries m[row][col] of Ry * Rx * Rz:
    //   m02 = sy cx, m22 = cy cx, m12 = -sx, m10 = cx sz, m11 = cx cz.
    double m00 = 1 - 2 * (y * y + z * z);
    double m01 = 2 * (x * y - w * z);
    double m02 = 2 * (x * z + w * y);
    double m10 = 2 * (x * y + w * z);
    double m11 = 1 - 2 * (x * x + z * z);
    double m12 = 2 * (y * z - w * x);
    double m22 = 1 - 2 * (x * x + y * y);
    double cx = std::sqrt(m02 * m02 + m22 * m22);
    double pitch, yaw, roll;
    if (cx > kGimbalCos) {
        pitch = std::atan2(-m12, cx);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else if (m12 < 0) {
        // Nose straight down: m00 = cos(yaw - roll), m01 = sin(yaw - roll).
        pitch = std::numbers::pi / 2;
        yaw = std::atan2(m01, m00);
        roll = 0;
    } else {
        // Nose straight up: m00 = cos(yaw + roll), m01 = -sin(yaw + roll).
        pitch = -std::numbers::pi / 2;
        yaw = std::atan2(-m01, m00);
        roll = 0;
    }
    constexpr double toDeg = 180.0 / std::numbers::pi;
    return Vec3(wrap360(pitch * toDeg), wrap360(yaw * toDeg), wrap360(roll * toDeg));
}

Quat angleAxis(float deg, Vec3 axis) {
    float len = glm::length(axis);
    if (len == 0 || !std::isfinite(len)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(deg), axis / len);
}

float clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

int clampInt(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Color lerpUnclamped(Color a, Color b, float t) {
    return {lerpUnclamped(a.r, b.r, t), lerpUnclamped(a.g, b.g, t), lerpUnclamped(a.b, b.b, t),
            lerpUnclamped(a.a, b.a, t)};
}

float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Color lerp(Color a, Color b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    // glm::slerp already takes the shorter arc and falls back to lerp for nearly equal rotations.
    return glm::normalize(glm::slerp(a, b, t));
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

Quat rotateTowards(Quat from, Quat to, float maxDeg) {
    float angle = angleBetween(from, to);
    if (angle == 0.0f) return to;
    return slerp(from, to, maxDeg / angle);
}

bool approximately(float a, float b) {
    float tol = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)),
                          std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tol;
}

float deltaAngle(float a, float b) {
    float d = repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    double r = static_cast<double>(t) - std::floor(static_cast<double>(t) / length) * length;
    float f = static_cast<float>(r);
    if (f >= length || f < 0.0f) f = 0.0f;
    return f;
}

float pingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len == 0.0f || !std::isfinite(len)) return Quat(1, 0, 0, 0);
    Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    float xl = glm::length(x);
    if (xl <= 1e-6f * glm::length(up)) return fromToRotation(Vec3(0, 0, 1), z);
    x /= xl;
    Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Vec3 rotateVector(Quat q, Vec3 v) { return q * v; }

float angleBetween(Quat a, Quat b) {
    // atan2 of the relative rotation keeps precision for small angles, where acos of a dot does not.
    Quat r = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
    float s = glm::length(Vec3(r.x, r.y, r.z));
    return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

float angleBetween(Vec3 from, Vec3 to) {
    float s = glm::length(glm::cross(from, to));
    float c = glm::dot(from, to);
    if (s == 0.0f && c == 0.0f) return 0.0f;
    return std::atan2(s, c) * kRad2Deg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = angleBetween(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}

}  // namespace engine

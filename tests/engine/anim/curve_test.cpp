// Keyframe interpolation: linear, smooth (Hermite, automatic tangents) and stepped, held at the ends.
#include <gtest/gtest.h>

#include "engine/anim/curve.hpp"

using namespace engine;

namespace {

// Builds a curve whose keys all share one mode. Each value v becomes (v, -v, 2v), so one expected
// x also fixes y and z.
AnimCurve curve(std::vector<std::pair<float, float>> keys, KeyInterp mode,
                AnimProperty p = AnimProperty::Position) {
    AnimCurve c;
    c.property = p;
    for (auto [t, v] : keys) c.keys.push_back({t, {Vec3(v, -v, 2 * v)}, mode});
    return c;
}

TEST(AnimCurve, InterpolatesByKeyMode) {
    auto two = [](KeyInterp m) { return curve({{0, 0}, {1, 10}}, m); };
    auto three = [](KeyInterp m) { return curve({{0, 0}, {1, 10}, {2, 20}}, m); };
    struct Case {
        const char* name;
        AnimCurve c;
        float t, x;
    };
    // In the three-key curve the middle tangent is the slope between its neighbours, (20 - 0) / 2
    // = 10, and the end tangents are 0. Half way through the first segment this gives 5 - 0.125 ×
    // 10 = 3.75, below the 5 that two keys give.
    std::vector<Case> cases = {
        {"linear mid", two(KeyInterp::Linear), 0.25f, 2.5f},
        {"smooth eases in", two(KeyInterp::Smooth), 0.25f, 1.5625f},  // 10 * smoothstep(0.25)
        {"smooth mid", two(KeyInterp::Smooth), 0.5f, 5},
        {"smooth interior tangent", three(KeyInterp::Smooth), 0.5f, 3.75f},
        {"smooth through a key", three(KeyInterp::Smooth), 1, 10},
        {"step holds", two(KeyInterp::Step), 0.99f, 0},
        {"before the first key", three(KeyInterp::Linear), -1, 0},
        {"after the last key", three(KeyInterp::Smooth), 5, 20},
        {"active curves always step", curve({{0, 1}, {1, 0}}, KeyInterp::Linear, AnimProperty::Active), 0.9f,
         1},
    };
    for (auto& c : cases) {
        Vec3 v = c.c.evaluate(c.t);
        EXPECT_NEAR(v.x, c.x, 1e-5) << c.name;
        EXPECT_NEAR(v.y, -c.x, 1e-5) << c.name;  // every component follows the same shape
        EXPECT_NEAR(v.z, 2 * c.x, 1e-5) << c.name;
    }
    // A curve without keys has nothing to hold at its ends and must return zero.
    EXPECT_EQ(AnimCurve{}.evaluate(0.5f), Vec3(0.0f));
}

}  // namespace

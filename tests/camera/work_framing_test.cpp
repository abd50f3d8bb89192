// The drawn-only surfaces the camera framing keeps its line of sight clear of: where a segment enters a
// posed box, and whether a point lies near one.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "camera/work_framing.hpp"

namespace {

// A canopy-like slab 8 x 0.2 x 3 m, posed 5 m up, turned 90 degrees about the vertical and stretched twice
// along its own x: in the world it spans x -1.5..1.5, y 4.9..5.1, z -8..8.
work_framing::DrawnBox slab() {
    engine::Mat4 m = glm::translate(engine::Mat4(1.0f), engine::Vec3(0, 5, 0));
    m = glm::rotate(m, glm::radians(90.0f), engine::Vec3(0, 1, 0));
    m = glm::scale(m, engine::Vec3(2, 1, 1));
    work_framing::DrawnBox b;
    b.toLocal = glm::inverse(m);
    b.box.min = {-4, -0.1f, -1.5f};
    b.box.max = {4, 0.1f, 1.5f};
    return b;
}

TEST(WorkFraming, ASegmentEntersAPosedBoxWhereItMeetsItsFace) {
    struct Case {
        engine::Vec3 from, to;
        float enters;  // negative: it does not
    } cases[] = {
        {{0, 10, 0}, {0, 0, 0}, 0.49f},     // down through the slab: meets its top at y 5.1
        {{0, 10, 7}, {0, 0, 7}, 0.49f},     // near the far end of the stretched axis
        {{0, 10, 9}, {0, 0, 9}, -1},        // just past that end
        {{2, 10, 0}, {2, 0, 0}, -1},        // beside its narrow side
        {{0, 5, 0}, {0, 0, 0}, 0},          // from inside it
        {{-10, 5, 0}, {10, 5, 0}, 0.425f},  // level through its middle, meeting x -1.5
        {{-10, 6, 0}, {10, 6, 0}, -1},      // level above it
        {{0, 10, 0}, {0, 6, 0}, -1},        // stops short of it
    };
    const work_framing::DrawnBox b = slab();
    for (const Case& c : cases) {
        const float t = work_framing::segmentEnters(b, c.from, c.to);
        if (c.enters < 0)
            EXPECT_LT(t, 0) << c.from.x << "," << c.from.y << "," << c.from.z;
        else
            EXPECT_NEAR(t, c.enters, 1e-4f) << c.from.x << "," << c.from.y << "," << c.from.z;
    }
}

TEST(WorkFraming, AMarginAroundAPosedBoxIsMeasuredInWorldMetres) {
    struct Case {
        engine::Vec3 p;
        float margin;
        bool inside;
    } cases[] = {
        {{0, 5, 0}, 0, true},       {{0, 6, 0}, 0, false},       {{0, 6, 0}, 1.0f, true},
        {{0, 5, 9}, 0.5f, false},   {{0, 5, 9}, 1.1f, true},  // along the stretched axis: not 2 m per unit
        {{2.4f, 5, 0}, 1.0f, true}, {{2.6f, 5, 0}, 1.0f, false},
    };
    const work_framing::DrawnBox b = slab();
    for (const Case& c : cases)
        EXPECT_EQ(work_framing::contains(b, c.p, c.margin), c.inside)
            << c.p.x << "," << c.p.y << "," << c.p.z << " margin " << c.margin;
}

}  // namespace

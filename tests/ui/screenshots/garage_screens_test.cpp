// The garage in a real window under Xvfb, reached through the menus as a player does: the loader bought
// and painted blue stands on the turntable in that paint.
#include <gtest/gtest.h>

#include "tests/support/screenshots.hpp"
#include "tests/support/test_world.hpp"

namespace {

// The share of a square's pixels that read as the blue paint under the showroom's light.
float blueShare(const engine::ImageData& img, int cx, int cy, int half) {
    int n = 0, blue = 0;
    for (int y = cy - half; y < cy + half; ++y)
        for (int x = cx - half; x < cx + half; ++x) {
            const uint8_t* p = img.at(x, y);
            blue += p[2] > p[0] + 50 && p[2] > p[1] + 20;
            ++n;
        }
    return static_cast<float>(blue) / static_cast<float>(n);
}

TEST(GarageScreens, APaintedLoaderIsDrawnInItsNewPaint) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    // Seeded from garage_paint.data: level 15 open and coins for the loader.
    testing_support::ShotRun run{"garage_paint", "garage_paint", 1280, 720, false, "0.1", ""};
    engine::ImageData img;
    ASSERT_TRUE(testing_support::takeScreenshot(run, img));
    // The rear fender, the lift arm and a front fender of the loader on the turntable; none of them is the
    // model's own red any more.
    struct Patch {
        int x, y;
    } patches[] = {{800, 320}, {650, 300}, {560, 325}};
    for (const Patch& p : patches) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_GT(blueShare(img, p.x, p.y, 6), 0.6f);
    }
    // The grey hall beside it is not painted.
    EXPECT_LT(blueShare(img, 200, 420, 10), 0.05f);
}

}  // namespace

// The main menu's first screen in a real window under Xvfb: behind the buttons its left part shows the
// machine in its yard, a picture of many colours, not a flat panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/support/screenshots.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Variety {
    size_t colours = 0;   // distinct colours
    double farShare = 0;  // share of pixels more than 24 off the most common colour in a channel
};

Variety variety(const engine::ImageData& img, int x0, int y0, int x1, int y1) {
    std::map<uint32_t, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = img.at(x, y);
            ++counts[(uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]];
        }
    auto common = std::max_element(counts.begin(), counts.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    const int cr = static_cast<int>(common->first >> 16), cg = static_cast<int>((common->first >> 8) & 255),
              cb = static_cast<int>(common->first & 255);
    long far = 0, all = 0;
    for (const auto& [rgb, n] : counts) {
        int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 255),
            b = static_cast<int>(rgb & 255);
        if (std::abs(r - cr) > 24 || std::abs(g - cg) > 24 || std::abs(b - cb) > 24) far += n;
        all += n;
    }
    return {counts.size(), static_cast<double>(far) / static_cast<double>(all)};
}

TEST(MainMenuScreen, TheLeftHalfShowsTheMachineInItsYard) {
    if (!testing_support::haveCommand("xvfb-run") && !testing_support::haveCommand("Xvfb"))
        GTEST_SKIP() << "no X server can be started here (neither xvfb-run nor Xvfb is installed)";
    engine::ImageData img;
    ASSERT_TRUE(
        testing_support::takeScreenshot({"main_menu_yard", "main_menu", 1280, 720, false, "0.2", ""}, img));
    // Rows counted from the top of the picture.
    Variety v = variety(img, 0, 90, 480, 620);
    EXPECT_GE(v.colours, 300u) << "the menu's left half is close to one flat colour";
    EXPECT_GE(v.farShare, 0.30) << "too little of the left half differs from its commonest colour";
}

}  // namespace

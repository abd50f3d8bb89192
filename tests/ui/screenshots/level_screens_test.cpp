// The HUD during play and each result popup, in a real window under Xvfb, reached through the menus as a
// player does: the panel that matters is drawn where the layout puts it, with its text on it.
#include <gtest/gtest.h>

#include "tests/support/screenshots.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Screen {
    const char* name;
    const char* script;
    bool seedLevel1;  // the level list opens with level 1 unlocked
    int width, height;
    // The panel's box in canvas units (1080 high), measured from the top-left corner of the screen, or
    // centred on the screen when `centred`.
    bool centred;
    float x, y, w, h;
};

struct Stats {
    float darkShare = 0;  // pixels of a dark panel
    float inkShare = 0;   // bright pixels on it: text, buttons
    float spread = 0;     // luma range
};

Stats measure(const engine::ImageData& img, int x0, int y0, int x1, int y1) {
    Stats s;
    float lo = 255, hi = 0;
    int n = 0, dark = 0, ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = img.at(x, y);
            float l = 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
            lo = std::min(lo, l);
            hi = std::max(hi, l);
            dark += l < 100;
            ink += l > 150;
            ++n;
        }
    s.darkShare = static_cast<float>(dark) / static_cast<float>(n);
    s.inkShare = static_cast<float>(ink) / static_cast<float>(n);
    s.spread = hi - lo;
    return s;
}

TEST(LevelScreens, HudAndPopupsAreDrawnWithTheirText) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const Screen screens[] = {
        {"hud", "hud", false, 1280, 720, false, 40, 40, 380, 130},        // the timer box
        {"hud_wide", "hud", false, 2400, 1080, false, 40, 40, 380, 130},  // the same on a wide phone
        {"pause", "pause", false, 960, 540, true, 0, 0, 1200, 780},       // the pause card
        {"level_fail", "level_fail", true, 960, 540, true, 0, 0, 1200, 780},
        {"level_complete", "level_complete", true, 960, 540, true, 0, 0, 1200, 780},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        engine::ImageData img;
        ASSERT_TRUE(testing_support::takeScreenshot(
            {s.name, s.script, s.width, s.height, s.seedLevel1, "0.2", ""}, img));
        const float k = static_cast<float>(s.height) / 1080.0f;
        float left = s.centred ? static_cast<float>(s.width) / 2.0f - static_cast<float>(s.w) * k / 2
                               : static_cast<float>(s.x) * k;
        float top = s.centred ? static_cast<float>(s.height) / 2.0f - static_cast<float>(s.h) * k / 2
                              : static_cast<float>(s.y) * k;
        // A margin inside the box keeps the rounded corners and edges out of the sample.
        int x0 = static_cast<int>(left + 30 * k), y0 = static_cast<int>(top + 30 * k);
        int x1 = static_cast<int>(left + static_cast<float>(s.w - 30) * k),
            y1 = static_cast<int>(top + static_cast<float>(s.h - 30) * k);
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= s.width && y1 <= s.height);
        // HUD boxes and popup cards are dark panels with light text and bright buttons on them.
        Stats st = measure(img, x0, y0, x1, y1);
        EXPECT_GT(st.darkShare, 0.5f) << "the panel is not where it should be";
        EXPECT_GT(st.inkShare, 0.01f) << "nothing written on the panel";
        EXPECT_GT(st.spread, 100.0f) << "the panel is one flat colour";
    }
}

}  // namespace

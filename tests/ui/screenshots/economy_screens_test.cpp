// The economy screens in a real window under Xvfb, reached through the menus as a player does: the cards,
// day tiles, wheel segments and buy buttons are drawn where the layout puts them, in their colours.
#include <gtest/gtest.h>

#include "tests/support/screenshots.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Sample {
    float x, y;  // canvas units (1080 high) from the screen's centre, y up
    uint32_t rgb;
};

struct Screen {
    const char* name;
    const char* script;
    int width, height;
    std::vector<Sample> samples;
    bool seedLevel1 = false;  // the level list opens with level 1 unlocked
    const char* fixedDt = "0.1";
};

TEST(EconomyScreens, CardsTilesAndTheWheelAreDrawnInPlace) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const Screen screens[] = {
        {"main_menu", "main_menu", 1280, 720, {{630, 220, 0x3B86C4}, {0, 220 - 40, 0xF2991A}}},
        {"mode_selection", "mode_selection", 1280, 720, {{-516, -200, 0xE07A2E}, {516, -200, 0x3B86C4}}},
        {"mode_selection_4_3",
         "mode_selection",
         960,
         720,
         {{-516 - 150, -200, 0xE07A2E}, {516 + 150, -200, 0x3B86C4}}},
        {"unlock_mode", "unlock_mode", 1280, 720, {{150, -180, 0xF2991A}, {-200, 180, 0x263143}}},
        {"store", "store", 1280, 720, {{-230, 200, 0x33405A}, {-340, 280, 0x5A6E8C}}},
        {"daily_reward",
         "daily_reward",
         1280,
         720,
         {{-676, 40, 0xFFCC33}, {-582, 40, 0xFFCC33}, {582, 40, 0xE05A2E}}},
        {"daily_reward_wide", "daily_reward", 2520, 1080, {{-582, 40, 0xFFCC33}, {582, 40, 0xE05A2E}}},
        {"reward_wheel", "reward_wheel", 1280, 720, {{300, -105, 0x3B86C4}, {0, -405, 0xB5476B}}},
        // The coin button and the video beside it, each sampled clear of its label.
        {"level_unlock", "level_unlock", 1280, 720, {{-380, -180, 0xF2991A}, {390, -180, 0x7A4FD6}}},
        // After a finished level: the wheel on the result card, three quarters of its menu size, the card
        // below the top bar.
        {"game_complete_wheel",
         "game_complete_wheel",
         1280,
         720,
         {{228, -47 - 60, 0x3B86C4}, {0, -273 - 60, 0xB5476B}},
         true},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        engine::ImageData img;
        ASSERT_TRUE(testing_support::takeScreenshot(
            {s.name, s.script, s.width, s.height, s.seedLevel1, s.fixedDt, "2026-12-24T10:00:00"}, img));
        const float k = static_cast<float>(s.height) / 1080.0f;
        for (const Sample& p : s.samples) {
            SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
            int x = static_cast<int>(static_cast<float>(s.width) / 2 + p.x * k);
            int y = static_cast<int>(static_cast<float>(s.height) / 2 - p.y * k);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < s.width && y < s.height);
            const uint8_t* px = img.at(x, y);
            const int want[3] = {static_cast<int>(p.rgb >> 16 & 0xFF), static_cast<int>(p.rgb >> 8 & 0xFF),
                                 static_cast<int>(p.rgb & 0xFF)};
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], want[c], 14) << "channel " << c;
        }
    }
}

}  // namespace

// The HUD during play and each result popup, in a real window under Xvfb, reached through the menus as a
// player does: the panel that matters is drawn where the layout puts it, with its text on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/math.hpp"
#include "engine/render/image_io.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;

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
    float panelShare = 0;   // pixels close to the panel's colour
    float brightShare = 0;  // near-white pixels: text
    float spread = 0;       // luma range
};

Stats measure(const engine::ImageData& img, int x0, int y0, int x1, int y1, engine::Vec3 panel) {
    Stats s;
    float lo = 255, hi = 0;
    int n = 0, near = 0, bright = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = img.at(x, y);
            engine::Vec3 c(p[0], p[1], p[2]);
            float l = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
            lo = std::min(lo, l);
            hi = std::max(hi, l);
            near += glm::length(c - panel) < 40;
            bright += c.x > 200 && c.y > 200 && c.z > 200;
            ++n;
        }
    s.panelShare = static_cast<float>(near) / n;
    s.brightShare = static_cast<float>(bright) / n;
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
    const char* keep = std::getenv("GW_KEEP_SCREENSHOTS");  // a folder to keep them in, to look at
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        testing_support::TempDir data;
        if (s.seedLevel1)
            fs::copy_file(fs::path(GW_SOURCE_DIR) / "assets/scripts/bots/level01.data/DataBase",
                          fs::path(data.path()) / "DataBase");
        std::string shot = data.path() + "/" + s.name + ".png";
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string env = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 ";
        std::string log;
        int rc = testing_support::runCommand(
            env + "xvfb-run -a -s '-screen 0 2560x1440x24' " + GW_BIN_DIR + "/groundworks --assets " +
                testing_support::realAssets() + " --data-dir " + data.path() + " --seed 1 --fixed-dt 0.1" +
                " --window " + std::to_string(s.width) + "x" + std::to_string(s.height) + " --script " +
                GW_SOURCE_DIR + "/tests/ui/screenshots/scripts/" + s.script + ".json --screenshot " + shot,
            log);
        ASSERT_EQ(rc, 0) << log;
        if (keep)
            fs::copy_file(shot, fs::path(keep) / (std::string(s.name) + ".png"),
                          fs::copy_options::overwrite_existing);
        engine::ImageData img;
        std::string err;
        ASSERT_TRUE(engine::loadImage(shot, img, err)) << err;
        ASSERT_EQ(img.width, s.width);
        ASSERT_EQ(img.height, s.height);
        const float k = s.height / 1080.0f;
        float left = s.centred ? s.width / 2.0f - s.w * k / 2 : s.x * k;
        float top = s.centred ? s.height / 2.0f - s.h * k / 2 : s.y * k;
        // A margin inside the box keeps the rounded corners and edges out of the sample.
        int x0 = static_cast<int>(left + 30 * k), y0 = static_cast<int>(top + 30 * k);
        int x1 = static_cast<int>(left + (s.w - 30) * k), y1 = static_cast<int>(top + (s.h - 30) * k);
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= s.width && y1 <= s.height);
        // HUD boxes are a dark translucent panel over the scene; popup cards an opaque slate.
        engine::Vec3 colour = s.centred ? engine::Vec3(38, 49, 67) : engine::Vec3(30, 38, 44);
        Stats st = measure(img, x0, y0, x1, y1, colour);
        EXPECT_GT(st.panelShare, s.centred ? 0.4f : 0.2f) << "the panel is not where it should be";
        EXPECT_GT(st.brightShare, 0.005f) << "no text on the panel";
        EXPECT_GT(st.spread, 100.0f) << "the panel is one flat colour";
        // The whole frame is not one colour either (the scene or the dimmed scene shows around it).
        Stats all = measure(img, 0, 0, s.width, s.height, colour);
        EXPECT_LT(all.panelShare, 0.9f);
    }
}

}  // namespace

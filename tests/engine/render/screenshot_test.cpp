// The windowed game under Xvfb draws a small UI template; the screenshot shows the panel where the layout
// puts it, in its colour, over the background.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "engine/render/image_io.hpp"
#include "tests/support/test_world.hpp"

namespace {

using testing_support::TempDir;

using testing_support::runCommand;

TEST(Screenshot, XvfbFrameShowsThePanelWhereTheLayoutPutsIt) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir assets;
    assets.write("scenes/build.json", R"({"scenes": ["Shot"]})");
    // 1920x1080 canvas on a 640x360 window: a third of a pixel per unit. The panel is 600x300 units,
    // 300 above the centre.
    assets.write("templates/ui/panel.json", R"({"name": "Panel", "components": [
        {"type": "LayoutRect", "sizeDelta": [600, 300], "anchoredPosition": [0, 300]},
        {"type": "Image", "color": "#E01010", "cornerRadius": 30}]})");
    assets.write("scenes/Shot.json",
                 R"([{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "LayoutRect"}],
        "children": [
          {"name": "Background", "components": [
            {"type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}, {"type": "Image", "color": "#1030C0"}]},
          {"template": "ui/panel"}]}])");
    std::string shot = assets.path() + "/shot.png";
    // The system's GL driver and D-Bus keep a few allocations until exit, which a sanitizer build would
    // report as leaks of the child; memory errors are still caught.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string env = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 ";
    std::string out;
    int rc =
        runCommand(env + std::string(GW_SOURCE_DIR) + "/tests/support/xvfb-run-free " +
                       std::string(GW_BIN_DIR) + "/groundworks --assets " + assets.path() + " --data-dir " +
                       assets.path() + " --frames 5 --window 640x360 --screenshot " + shot,
                   out);
    ASSERT_EQ(rc, 0) << out;
    engine::ImageData img;
    std::string err;
    ASSERT_TRUE(engine::loadImage(shot, img, err)) << err << "\n" << out;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);
    // Panel: 200x100 pixels centred at (320, 280) from the bottom: x 220..420, rows 30..130 from the top.
    auto near = [&](int x, int yFromTop, int r, int g, int b) {
        const uint8_t* p = img.at(x, yFromTop);
        return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
    };
    struct Probe {
        int x, y;
        bool panel;
    } probes[] = {
        {320, 80, true},    // centre
        {225, 100, true},   // near the left edge, away from the corners
        {415, 100, true},   // near the right edge
        {320, 260, false},  // the mirror image of the panel: catches a frame read upside down
        {210, 100, false},  // left of it
        {430, 100, false},  // right of it
        {221, 31, false},   // inside the box but outside its rounded corner
        {20, 340, false},   // bottom-left of the screen
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint8_t* px = img.at(p.x, p.y);
        std::string got = std::to_string(px[0]) + " " + std::to_string(px[1]) + " " + std::to_string(px[2]);
        if (p.panel) {
            EXPECT_TRUE(near(p.x, p.y, 0xE0, 0x10, 0x10)) << got;
        } else {
            EXPECT_TRUE(near(p.x, p.y, 0x10, 0x30, 0xC0)) << got;
        }
    }
}

// The lowest quality draws no shadow map, yet a machine still stands in its shadow: a soft dark patch on
// the lit ground under it, darkest in the middle and gone at its edge.
TEST(Screenshot, AtLowQualityABlobShadowDarkensTheLitGroundUnderAMachine) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir assets;
    assets.write("scenes/build.json", R"({"scenes": ["Shot"]})");
    assets.write("materials/ground.json", R"({"color": "#C0C0C0"})");
    // Looking straight down from 10 m over a machine (a blob shadow and nothing else) on a plain ground.
    // The camera's quality component applies the record's quality, which is Low on a fresh start.
    assets.write("scenes/Shot.json", R"([
        {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 10, 0], "rotation": [90, 0, 0]},
         "components": [{"type": "Camera"}, {"type": "GameQualitySettings"}]},
        {"name": "Sun", "transform": {"rotation": [60, 30, 0]}, "components": [{"type": "Light"}]},
        {"name": "Ground", "components": [{"type": "MeshFilter", "primitive": "plane", "size": [60, 1, 60]},
                                          {"type": "MeshRenderer", "material": "ground"}]},
        {"name": "Machine", "components": [{"type": "BlobShadow", "size": [4, 4], "center": [0, 0.05, 0]}]}])");
    std::string shot = assets.path() + "/shot.png";
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string env = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 ";
    std::string out;
    int rc =
        runCommand(env + std::string(GW_SOURCE_DIR) + "/tests/support/xvfb-run-free " +
                       std::string(GW_BIN_DIR) + "/groundworks --assets " + assets.path() + " --data-dir " +
                       assets.path() + " --frames 5 --window 640x360 --screenshot " + shot,
                   out);
    ASSERT_EQ(rc, 0) << out;
    engine::ImageData img;
    std::string err;
    ASSERT_TRUE(engine::loadImage(shot, img, err)) << err << "\n" << out;
    ASSERT_EQ(img.width, 640);
    auto grey = [&](int x, int y) {
        const uint8_t* p = img.at(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    };
    // The patch is 4 m across: about 125 pixels at this height and field of view, evenly dark but for
    // its rim, which fades over its outer third.
    const int middle = grey(320, 180), inner = grey(320, 180 - 20), fading = grey(320 + 52, 180),
              ground = grey(600, 180);
    EXPECT_GT(ground, 60) << "the ground is lit";
    EXPECT_LT(middle, ground * 6 / 10) << middle << " under the machine, " << ground << " away from it";
    EXPECT_NEAR(inner, middle, 3);
    EXPECT_GT(fading, middle + 5) << "it fades toward its edge";
    EXPECT_LT(fading, ground - 5);
    EXPECT_NEAR(grey(320 + 90, 180), ground, 3) << "nothing past its edge";
    EXPECT_NEAR(grey(40, 180), ground, 3);
}

}  // namespace

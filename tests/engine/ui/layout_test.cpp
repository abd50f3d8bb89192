// Layout rectangles on a screen-space canvas: anchors, pivot and size under different window sizes, the
// order of world corners, the safe area, and the layout groups.
#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/layout_group.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using ui_test::canvasJson;
using ui_test::rectJson;
using ui_test::UiWorld;

void expectCorners(const std::array<engine::Vec3, 4>& c, Vec2 lo, Vec2 hi) {
    // Bottom-left, top-left, top-right, bottom-right.
    const Vec2 want[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c[i].x, want[i].x, 1e-3f);
        EXPECT_NEAR(c[i].y, want[i].y, 1e-3f);
        EXPECT_EQ(c[i].z, 0.0f);
    }
}

TEST(Layout, AnchorsPivotAndSizeFollowTheWindowByItsHeight) {
    const std::string scene =
        "[" +
        canvasJson(
            rectJson("Centre", R"("sizeDelta": [200, 100], "anchoredPosition": [10, 20])") + "," +
            rectJson("Stretch", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -50])") +
            "," + rectJson("TopRight", R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                "anchoredPosition": [-10, -10], "sizeDelta": [300, 60])") +
            "," + rectJson("BottomBar", R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                 "sizeDelta": [0, 80])")) +
        "]";
    struct Case {
        int w, h;
        const char* path;
        Vec2 lo, hi;  // expected screen pixels
    } cases[] = {
        // 1920x1080: one pixel per canvas unit.
        {1920, 1080, "Canvas/Centre", {870, 510}, {1070, 610}},
        {1920, 1080, "Canvas/Stretch", {50, 25}, {1870, 1055}},
        {1920, 1080, "Canvas/TopRight", {1610, 1010}, {1910, 1070}},
        {1920, 1080, "Canvas/BottomBar", {0, 0}, {1920, 80}},
        // 960x540: half a pixel per unit, same layout.
        {960, 540, "Canvas/Centre", {435, 255}, {535, 305}},
        {960, 540, "Canvas/Stretch", {25, 12.5f}, {935, 527.5f}},
        {960, 540, "Canvas/TopRight", {805, 505}, {955, 535}},
        // 2560x1080: the height matches, so the canvas is 2560 units wide and fixed sizes keep theirs.
        {2560, 1080, "Canvas/Centre", {1190, 510}, {1390, 610}},
        {2560, 1080, "Canvas/TopRight", {2250, 1010}, {2550, 1070}},
        {2560, 1080, "Canvas/BottomBar", {0, 0}, {2560, 80}},
    };
    UiWorld w(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        w.render->setScreenSize(c.w, c.h);
        expectCorners(w.get<engine::LayoutRect>(c.path).worldCorners(), c.lo, c.hi);
        // The per-frame layout pass agrees with the on-demand answer.
        w.world->step();
        auto cached = w.get<engine::LayoutRect>(c.path).cachedCorners();
        EXPECT_NEAR(cached[0].x, c.lo.x, 1e-3f);
        EXPECT_NEAR(cached[2].y, c.hi.y, 1e-3f);
    }
}

TEST(Layout, ChildrenSitInTheirParentAndTransformsScaleAndTurnAboutThePivot) {
    UiWorld w("[" +
              canvasJson(rectJson("Panel", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                   "anchoredPosition": [100, 100], "sizeDelta": [400, 200])",
                                  "", rectJson("Inner", R"("anchorMin": [0.5, 0], "anchorMax": [1, 1],
                                                              "sizeDelta": [-20, -20])"))) +
              "]");
    expectCorners(w.get<engine::LayoutRect>("Canvas/Panel/Inner").worldCorners(), {310, 110}, {490, 290});

    auto& panel = w.obj("Canvas/Panel");
    panel.transform().setLocalScale({2, 2, 1});  // about the pivot, the bottom-left corner
    expectCorners(w.get<engine::LayoutRect>("Canvas/Panel").worldCorners(), {100, 100}, {900, 500});
    expectCorners(w.get<engine::LayoutRect>("Canvas/Panel/Inner").worldCorners(), {520, 120}, {880, 480});

    panel.transform().setLocalScale({1, 1, 1});
    panel.transform().setLocalEulerAngles({0, 0, 90});  // a quarter turn counter-clockwise
    auto c = w.get<engine::LayoutRect>("Canvas/Panel").worldCorners();
    // The bottom-left corner stays; the top-left (0, 200) swings to (-200, 0).
    EXPECT_NEAR(c[0].x, 100, 1e-3f);
    EXPECT_NEAR(c[0].y, 100, 1e-3f);
    EXPECT_NEAR(c[1].x, -100, 1e-3f);
    EXPECT_NEAR(c[1].y, 100, 1e-3f);
    EXPECT_NEAR(c[3].x, 100, 1e-3f);
    EXPECT_NEAR(c[3].y, 500, 1e-3f);
}

TEST(Layout, SafeAreaFollowsWhatTheScreenReports) {
    UiWorld w("[" +
              canvasJson(rectJson("Safe", R"("sizeDelta": [10, 10])", R"({"type": "SafeArea"})",
                                  rectJson("Corner", R"("anchorMin": [0, 1], "anchorMax": [0, 1],
                                                  "pivot": [0, 1], "sizeDelta": [50, 50])"))) +
              "]");
    // Desktop: the whole window.
    w.world->step();
    expectCorners(w.get<engine::LayoutRect>("Canvas/Safe").worldCorners(), {0, 0}, {1920, 1080});
    // A notch on the left and a home bar at the bottom.
    w.render->setSafeArea(engine::Rect{120, 60, 1800, 1020});
    w.world->step();
    expectCorners(w.get<engine::LayoutRect>("Canvas/Safe").worldCorners(), {120, 60}, {1920, 1080});
    expectCorners(w.get<engine::LayoutRect>("Canvas/Safe/Corner").worldCorners(), {120, 1030}, {170, 1080});
    // A new window size resets it to the whole window.
    w.render->setScreenSize(960, 540);
    w.world->step();
    expectCorners(w.get<engine::LayoutRect>("Canvas/Safe").worldCorners(), {0, 0}, {960, 540});
}

TEST(Layout, GroupsPlaceActiveChildrenInOrderAndFitTheirContent) {
    auto item = [](const std::string& n, int h, bool active = true) {
        return R"({"name": ")" + n + R"(", "active": )" + (active ? "true" : "false") +
               R"(, "components": [{"type": "LayoutRect", "sizeDelta": [100, )" + std::to_string(h) + "]}]}";
    };
    UiWorld w(
        "[" +
        canvasJson(
            rectJson("List",
                     R"("anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [300, 10])",
                     R"({"type": "VerticalLayoutGroup", "padding": [10, 10, 20, 5], "spacing": 4,
                     "fitContent": true,
                     "controlChildWidth": true})",
                     item("A", 50) + "," + item("Hidden", 999, false) + "," + item("B", 30)) +
            "," +
            rectJson("Grid",
                     R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [350, 10])",
                     R"({"type": "GridLayoutGroup", "cellSize": [100, 40], "spacing": [10, 5],
                     "fitContent": true})",
                     item("G0", 1) + "," + item("G1", 1) + "," + item("G2", 1) + "," + item("G3", 1))) +
        "]");
    w.world->step();
    // List: 20 + 50 + 4 + 30 + 5 high, from the top of the screen; children stretched to 300 - 20.
    expectCorners(w.get<engine::LayoutRect>("Canvas/List").worldCorners(), {0, 1080 - 109}, {300, 1080});
    expectCorners(w.get<engine::LayoutRect>("Canvas/List/A").worldCorners(), {10, 1010}, {290, 1060});
    expectCorners(w.get<engine::LayoutRect>("Canvas/List/B").worldCorners(), {10, 976}, {290, 1006});
    // Grid: 350 wide holds three 100-wide cells with 10 between; the fourth wraps; two rows fit.
    EXPECT_EQ(w.get<engine::GridLayoutGroup>("Canvas/Grid").columnsFor(350), 3);
    expectCorners(w.get<engine::LayoutRect>("Canvas/Grid").worldCorners(), {0, 0}, {350, 85});
    expectCorners(w.get<engine::LayoutRect>("Canvas/Grid/G2").worldCorners(), {220, 45}, {320, 85});
    expectCorners(w.get<engine::LayoutRect>("Canvas/Grid/G3").worldCorners(), {0, 0}, {100, 40});
    // Showing the hidden child pushes B down at the next layout.
    w.rt().find("Canvas/List")->transform().find("Hidden")->object().setActive(true);
    w.world->step();
    expectCorners(w.get<engine::LayoutRect>("Canvas/List/B").worldCorners(),
                  {10, 1080 - 20 - 50 - 4 - 999 - 4 - 30}, {290, 1080 - 20 - 50 - 4 - 999 - 4});
}

}  // namespace

// Pointer routing: the topmost active raycast target gets a press, switched-off and hidden objects get
// nothing, a drag delivers down, drags and up, and widgets answer (button, slider, scroll view).
#include <gtest/gtest.h>

#include "app/script.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using ui_test::canvasJson;
using ui_test::Recorder;
using ui_test::rectJson;
using ui_test::UiWorld;

// Two overlapping buttons on a canvas, and a second canvas drawn above the first wherever it is created.
std::string overlapScene() {
    auto button = [](const std::string& n, int x) {
        return rectJson(n, R"("sizeDelta": [200, 200], "anchoredPosition": [)" + std::to_string(x) + ", 0]",
                        R"({"type": "Image"}, {"type": "Button"}, {"type": "Recorder"})");
    };
    // Canvas "Top" comes first in the file but sorts above "Main".
    return "[" +
           canvasJson(rectJson("Cover", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                  "sizeDelta": [100, 100])",
                               R"({"type": "Image"}, {"type": "Recorder"})"),
                      "Top", 5) +
           "," + canvasJson(button("Under", 0) + "," + button("Over", 100), "Main", 0) + "]";
}

TEST(Pointer, TheTopmostActiveInteractableTargetGetsThePress) {
    // Screen centre is (960, 540): Under covers x 860..1060, Over 960..1160.
    struct Case {
        const char* name;
        Vec2 at;
        const char* setup;      // what to change first
        const char* expectHit;  // the recorder that logs "down up click", or "" for none
    } cases[] = {
        {"later sibling drawn on top", {1000, 540}, "", "Main/Over"},
        {"only the lower one there", {900, 540}, "", "Main/Under"},
        {"higher canvas wins", {50, 50}, "", "Top/Cover"},
        {"nothing there", {1500, 900}, "", ""},
        {"inactive object gets nothing, the one under it gets the press",
         {1000, 540},
         "inactive",
         "Main/Under"},
        {"non-interactable button blocks and gets nothing", {1000, 540}, "noninteractable", ""},
        {"non-raycast image lets the press through", {1000, 540}, "noraycast", "Main/Under"},
        {"disabled canvas draws and takes nothing", {50, 50}, "nocanvas", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w(overlapScene());
        std::string setup = c.setup;
        if (setup == "inactive") w.obj("Main/Over").setActive(false);
        if (setup == "noninteractable") w.get<engine::Button>("Main/Over").interactable = false;
        if (setup == "noraycast") w.get<engine::Image>("Main/Over").raycastTarget = false;
        if (setup == "nocanvas") w.get<engine::Canvas>("Top").setEnabled(false);
        w.tap(c.at);
        for (const char* path : {"Main/Over", "Main/Under", "Top/Cover"}) {
            engine::SceneObject* o = w.rt().find(path);
            if (!o) continue;  // the inactive one
            std::string got = o->getComponent<Recorder>()->joined();
            EXPECT_EQ(got, std::string(path) == c.expectHit ? "down up click" : "") << path;
        }
        if (setup == "inactive") {
            EXPECT_EQ(w.obj("Main").transform().find("Over")->object().getComponent<Recorder>()->joined(),
                      "");
        }
        if (std::string(c.expectHit) == "Main/Over") {
            EXPECT_EQ(w.get<engine::Button>("Main/Over").clicks(), 1);
        }
        if (setup == "noninteractable") {
            EXPECT_EQ(w.get<engine::Button>("Main/Over").clicks(), 0);
            // Written straight into the field, it still shows as switched off.
            EXPECT_EQ(w.get<engine::Image>("Main/Over").tint,
                      w.get<engine::Button>("Main/Over").disabledTint);
        }
    }
}

TEST(Pointer, ADragDeliversDownDragsAndUpAndClicksOnlyWhenLiftedOverTheObject) {
    UiWorld w(overlapScene());
    auto& rec = w.get<Recorder>("Main/Under");
    // Down at x 900, a move under the threshold, two real moves, lift still over the object.
    w.finger({900, 540}, true);
    w.finger({904, 540}, true);
    w.finger({930, 540}, true);
    w.finger({950, 560}, true);
    w.finger({950, 560}, false);
    EXPECT_EQ(rec.joined(), "down drag drag up click");

    // Lifted outside: no click; drags keep going to the pressed object even off it.
    rec.events.clear();
    w.finger({900, 540}, true);
    w.finger({900, 800}, true);
    w.finger({1800, 1000}, false);
    EXPECT_EQ(rec.joined(), "down drag up");
    EXPECT_EQ(w.get<Recorder>("Main/Over").joined(), "");
}

TEST(Pointer, ALabelOnAButtonPassesThePressToTheButton) {
    UiWorld w(
        "[" +
        canvasJson(rectJson("Play", R"("sizeDelta": [300, 100])",
                            R"({"type": "Image"}, {"type": "Button"}, {"type": "Recorder"})",
                            rectJson("Icon", R"("sizeDelta": [50, 50])", R"({"type": "Image"})") + "," +
                                rectJson("Label", R"("sizeDelta": [300, 100])",
                                         R"({"type": "Text", "text": "Play", "raycastTarget": true})"))) +
        "]");
    w.tap({960, 540});  // on the icon and the label, both above the button's image
    EXPECT_EQ(w.get<Recorder>("Canvas/Play").joined(), "down up click");
    EXPECT_EQ(w.get<engine::Button>("Canvas/Play").clicks(), 1);
}

TEST(Pointer, SliderFollowsTheFingerAndReportsNewValues) {
    UiWorld w("[" +
              canvasJson(rectJson(
                  "Volume", R"("sizeDelta": [1000, 40])",
                  R"({"type": "Image"}, {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5,
            "wholeNumbers": true,
            "fillRect": {"ref": "Canvas/Volume/Fill"},
            "onValueChanged": [{"target": {"ref": "Canvas/Volume"}, "component": "Recorder", "call": "Value",
                                "dynamic": true}]},
           {"type": "Recorder"})",
                  rectJson("Fill", R"("anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0])",
                           R"({"type": "Image"})"))) +
              "]");
    auto& slider = w.get<engine::Slider>("Canvas/Volume");
    EXPECT_EQ(slider.value(), 5);
    // The slider spans x 460..1460: press at 30 %, drag to 82 % (rounds to 8), then past the end.
    w.finger({760, 540}, true);
    w.finger({1280, 540}, true);
    w.finger({1900, 540}, true);
    w.finger({1900, 540}, false);
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(w.get<Recorder>("Canvas/Volume").values, (std::vector<float>{3, 8, 10}));
    EXPECT_FLOAT_EQ(w.get<engine::LayoutRect>("Canvas/Volume/Fill").anchorMax.x, 1.0f);
    slider.setValue(10);  // no change, no report
    EXPECT_EQ(w.get<Recorder>("Canvas/Volume").values.size(), 3u);
}

TEST(Pointer, DraggingAButtonInAScrollViewScrollsWithoutClicking) {
    std::string items;
    for (int i = 0; i < 10; ++i)
        items += std::string(i ? "," : "") +
                 rectJson("Item" + std::to_string(i), R"("sizeDelta": [400, 100])",
                          R"({"type": "Image"}, {"type": "Button"}, {"type": "Recorder"})");
    UiWorld w(
        "[" +
        canvasJson(rectJson(
            "List", R"("sizeDelta": [400, 300])",
            R"({"type": "Image"}, {"type": "ScrollView", "content": {"ref": "Canvas/List/Content"},
              "horizontal": false})",
            rectJson("Content",
                     R"("anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 100])",
                     R"({"type": "VerticalLayoutGroup", "fitContent": true, "controlChildWidth": true})",
                     items))) +
        "]");
    w.world->step();
    auto& content = w.get<engine::LayoutRect>("Canvas/List/Content");
    auto& sv = w.get<engine::ScrollView>("Canvas/List");
    // The list shows y 390..690; Item0 is the top 100 of it. Drag up by 150 pixels.
    w.finger({960, 640}, true);
    w.finger({960, 700}, true);
    w.finger({960, 790}, true);
    w.finger({960, 790}, false);
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 150);
    EXPECT_EQ(w.get<Recorder>("Canvas/List/Content/Item0").joined(), "down up");  // handed over, no click
    EXPECT_EQ(w.get<engine::Button>("Canvas/List/Content/Item0").clicks(), 0);
    // The content (1000 high in a 300 view) cannot go past its ends.
    sv.scrollBy({0, 5000});
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 700);
    EXPECT_NEAR(sv.normalizedPosition().y, 0.0f, 1e-5f);
    sv.setNormalizedPosition({0, 1});
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0);
    // A wheel step down over the list scrolls it by its sensitivity.
    w.input().feedMousePosition({960, 540});
    w.input().feedScroll(-1);
    w.world->step();
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 40);
    sv.setNormalizedPosition({0, 1});
    // What lies outside the view is clipped: Item3 reaches y 290..390 but the view ends at 390.
    w.world->step();
    EXPECT_EQ(w.ui->raycast({960, 380}), nullptr);
    EXPECT_EQ(w.ui->raycast({960, 400}), &w.obj("Canvas/List/Content/Item2"));
}

TEST(Pointer, AScriptedClickOnAUiPathRunsTheButtonsEventList) {
    UiWorld w(
        "[" +
        canvasJson(rectJson("Panel", R"("sizeDelta": [800, 400])", R"({"type": "Image"})",
                            rectJson("Status", R"("sizeDelta": [800, 100], "anchoredPosition": [0, 100])",
                                     R"({"type": "Text", "text": "Idle"})") +
                                "," +
                                rectJson("Go", R"("sizeDelta": [200, 80], "anchoredPosition": [0, -100])",
                                         R"({"type": "Image"}, {"type": "Button", "onClick": [
                {"target": {"ref": "Canvas/Panel/Status"}, "component": "Text", "call": "SetText",
                 "arg": "Working"},
                {"target": {"ref": "Canvas/Panel/Go"}, "component": "SceneObject", "call": "SetActive",
                 "arg": false}]})"))) +
        "]");
    auto script = std::make_unique<app::ScriptRunner>();
    std::string err;
    ASSERT_TRUE(script->parse(nlohmann::json::parse(R"({"steps": [
        {"click": "Canvas/Panel/Go"},
        {"expect": {"object": "Canvas/Panel/Status", "text": "Working"}},
        {"expect": {"object": "Canvas/Panel/Go", "active": false}},
        {"click": "Canvas/Panel/Go"}]})"),
                              err))
        << err;
    auto* s = w.rt().addSystem(std::move(script));
    w.world->frames(10);
    EXPECT_EQ(w.get<engine::Text>("Canvas/Panel/Status").text, "Working");
    // The expectations passed; the second click finds its button hidden and fails the run by name.
    EXPECT_EQ(s->failure(), "script step 4 (click) failed: no active UI object 'Canvas/Panel/Go'");
    auto clicked = w.rt().trace().named("button_clicked");
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0]["path"], "Canvas/Panel/Go");
    EXPECT_EQ(clicked[0]["calls"][0]["call"], "Text.SetText");
    EXPECT_EQ(clicked[0]["calls"][0]["arg"], "Working");
    EXPECT_EQ(clicked[0]["calls"][1]["call"], "SceneObject.SetActive");
}

}  // namespace

namespace {

TEST(Pointer, TheMouseEntersAndLeavesTheTopmostTarget) {
    UiWorld w(overlapScene());
    auto mouse = [&](Vec2 p) {
        w.input().feedMousePosition(p);
        w.world->step();
    };
    mouse({1000, 540});  // over Over, which lies on Under
    mouse({1010, 540});  // still there: nothing new
    mouse({900, 540});   // only Under there
    mouse({1500, 900});  // nothing
    using V = std::vector<std::string>;
    EXPECT_EQ(w.get<Recorder>("Main/Over").hovers, (V{"enter", "exit"}));
    EXPECT_EQ(w.get<Recorder>("Main/Under").hovers, (V{"enter", "exit"}));
    EXPECT_TRUE(w.get<Recorder>("Main/Over").events.empty());  // hovering presses nothing
}

}  // namespace

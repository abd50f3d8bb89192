// The script steps that act on the UI: hold on a path, and what the parser refuses.
#include <gtest/gtest.h>

#include "app/script.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using ui_test::canvasJson;
using ui_test::Recorder;
using ui_test::rectJson;
using ui_test::UiWorld;

TEST(ScriptSteps, HoldKeepsTheFingerDownOnThePathForItsTime) {
    UiWorld w("[" +
              canvasJson(rectJson("Pedal", R"("sizeDelta": [200, 200], "anchoredPosition": [300, -200])",
                                  R"({"type": "Image"}, {"type": "Recorder"})")) +
              "]");
    auto script = std::make_unique<app::ScriptRunner>();
    std::string err;
    ASSERT_TRUE(
        script->parse(nlohmann::json::parse(R"({"steps": [{"hold": "Canvas/Pedal", "for": 0.5}]})"), err))
        << err;
    auto* s = w.rt().addSystem(std::move(script));
    w.world->run(0.25);
    auto& rec = w.get<Recorder>("Canvas/Pedal");
    EXPECT_EQ(rec.joined(), "down");
    ASSERT_EQ(w.input().touchCount(), 1);
    // The finger is on the pedal's centre, 300 right of and 200 below the screen's.
    EXPECT_EQ(w.input().getTouch(0).position, engine::Vec2(1260, 340));
    w.world->run(0.4);
    EXPECT_TRUE(s->finished());
    EXPECT_EQ(rec.joined(), "down up click");
}

TEST(ScriptSteps, MalformedPointerStepsAndExpectationsAreRefusedWithTheirPlace) {
    struct Case {
        const char* step;
        const char* says;
    } cases[] = {
        {R"({"click": ""})", "/steps/0: click needs a UI path"},
        {R"({"click": 3})", "/steps/0: click needs a UI path"},
        {R"({"hold": "Canvas/A"})", "/steps/0: hold needs \"for\" seconds"},
        {R"({"touch": [[1, 2], [3]], "for": 1})", "/steps/0: touch needs a list of [x, y] points"},
        {R"({"touch": [], "for": 1})", "/steps/0: touch needs a list of [x, y] points"},
        {R"({"touch": [[1, 2]]})", "/steps/0: touch needs \"for\" seconds"},
        {R"({"expect": {"active": true}})",
         "/steps/0: expect active, text or color needs \"object\": a UI path"},
        {R"({"expect": {"object": "A", "color": "#12345"}})", "/steps/0: expect color needs \"#RRGGBB\""},
        {R"({"expect": {"object": "A", "color": "#12345G"}})", "/steps/0: expect color needs \"#RRGGBB\""},
        {R"({"expect": {"object": "A", "active": "yes"}})", "/steps/0: expect active needs true or false"},
        {R"({"expect": {"object": "A", "text": 5}})", "/steps/0: expect text needs a string"},
        {R"({"expect": {"colour": "red"}})", "/steps/0: expect cannot test 'colour'"},
        {R"({"wait": 3600.5})", "/steps/0: wait needs seconds from 0 to 3600, got 3600.5"},
        {R"({"wait": -1})", "/steps/0: wait needs seconds from 0 to 3600, got -1"},
        {R"({"hold": "Canvas/A", "for": 1e300})",
         "/steps/0: hold needs \"for\" seconds from 0 to 3600, got 1e+300"},
        {R"({"touch": [[0, 0], [100001, 5]], "for": 1})",
         "/steps/0: touch points lie within +-100000 pixels, got [100001, 5]"},
        {R"({"fingers": [[[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]], [[0, 0]]], "for": 1})",
         "/steps/0: touch takes at most 10 fingers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        app::ScriptRunner s;
        std::string err;
        EXPECT_FALSE(s.parse(nlohmann::json::parse(std::string(R"({"steps": [)") + c.step + "]}"), err));
        EXPECT_EQ(err, c.says);
    }
}

TEST(ScriptSteps, ExpectationsOnUiObjectsSayWhatTheyFound) {
    UiWorld w(
        "[" +
        canvasJson(rectJson("Coins", R"("sizeDelta": [200, 50])", R"({"type": "Text", "text": "120"})") +
                   "," + R"({"name": "Popup", "active": false})") +
        "]");
    struct Case {
        const char* expect;
        const char* failure;  // "" passes
    } cases[] = {
        {R"({"object": "Canvas/Coins", "text": "120", "active": true})", ""},
        {R"({"object": "Canvas/Popup", "active": false})", ""},
        {R"({"object": "Canvas/Coins", "text": "121"})", "'Canvas/Coins' shows '120', expected '121'"},
        {R"({"object": "Canvas/Popup", "active": true})", "'Canvas/Popup' is inactive"},
        {R"({"object": "Canvas/Popup", "text": "x"})", "'Canvas/Popup' has no Text"},
        {R"({"object": "Canvas/Nope"})", "no object 'Canvas/Nope'"},
        {R"({"object": "Canvas/Coins", "color": "#FFFFFF"})", "'Canvas/Coins' has no Renderer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        auto script = std::make_unique<app::ScriptRunner>();
        std::string err;
        ASSERT_TRUE(script->parse(
            nlohmann::json::parse(std::string(R"({"steps": [{"expect": )") + c.expect + "}]}"), err))
            << err;
        auto* s = w.rt().addSystem(std::move(script));
        w.world->step();
        std::string want = *c.failure ? std::string("script step 1 (expect) failed: ") + c.failure : "";
        EXPECT_EQ(s->failure(), want);
    }
}

}  // namespace

// The script steps that act on the UI: hold on a path, and what the parser refuses.
#include <gtest/gtest.h>

#include "app/script.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using ui_test::canvasJson;
using ui_test::Recorder;
using ui_test::rectJson;
using ui_test::UiWorld;

// Runs a one-step script in a stepped world and samples it twice: at 0.25 s, while the 0.5 s hold
// is still going, and at 0.65 s, after it has ended.
TEST(ScriptSteps, HoldKeepsTheFingerDownOnThePathForItsTime) {
    UiWorld w("[" +
              canvasJson(rectJson("Pedal", R"("sizeDelta": [200, 200], "anchoredPosition": [300, -200])",
                                  R"({"type": "Image"}, {"type": "Recorder"})")) +
              "]");
    // The runner is built and parsed before the world gets it, so a parse error ends the test
    // before any step can run.
    auto script = std::make_unique<app::ScriptRunner>();
    std::string err;
    ASSERT_TRUE(
        script->parse(nlohmann::json::parse(R"({"steps": [{"hold": "Canvas/Pedal", "for": 0.5}]})"), err))
        << err;
    // The move gives the runner away, so from here on it is reached only through the pointer that
    // addSystem returns.
    auto* s = w.rt().addSystem(std::move(script));
    w.world->run(0.25);
    auto& rec = w.get<Recorder>("Canvas/Pedal");
    EXPECT_EQ(rec.joined(), "down");
    // An assertion rather than an expectation, because the next check reads touch 0 and means
    // nothing without exactly one finger down.
    ASSERT_EQ(w.input().touchCount(), 1);
    // The finger is on the pedal's centre, 300 right of and 200 below the screen's.
    EXPECT_EQ(w.input().getTouch(0).position, engine::Vec2(1260, 340));
    // Brings the total to 0.65 s, past the 0.5 s hold, so the finger has lifted. It never left the
    // pedal, which is why a click follows the up.
    w.world->run(0.4);
    EXPECT_TRUE(s->finished());
    EXPECT_EQ(rec.joined(), "down up click");
}

// Each row is JSON that parses well but breaks a rule of the step format, so the refusal has to
// come from ScriptRunner::parse. Several rows sit just past a limit: 3600.5 s against 3600, 100001
// pixels against 100000, five keys against four, eleven fingers against ten.
TEST(ScriptSteps, MalformedPointerStepsAndExpectationsAreRefusedWithTheirPlace) {
    struct Case {
        const char* step;
        // The whole message, starting with the place of the bad step. That index counts from 0,
        // unlike the "script step 1" of a failure while running.
        const char* says;
    } cases[] = {
        {R"({"click": ""})", "/steps/0: click needs a UI path"},
        {R"({"click": 3})", "/steps/0: click needs a UI path"},
        {R"({"hold": "Canvas/A"})", "/steps/0: hold needs \"for\" seconds"},
        {R"({"touch": [[1, 2], [3]], "for": 1})", "/steps/0: touch needs a list of [x, y] points"},
        {R"({"touch": [], "for": 1})", "/steps/0: touch needs a list of [x, y] points"},
        {R"({"touch": [[1, 2]]})", "/steps/0: touch needs \"for\" seconds"},
        {R"({"expect": {"active": true}})",
         "/steps/0: expect active, text, color, near or heading needs \"object\": a path"},
        {R"({"expect": {"object": "A", "near": [1, 2, 3], "within": 1}})",
         "/steps/0: expect near needs [x, z] within +-100000 m"},
        {R"({"expect": {"object": "A", "near": [1, 2]}})",
         "/steps/0: expect near and heading take \"within\" (metres or degrees), and only they"},
        {R"({"expect": {"object": "A", "within": 2}})",
         "/steps/0: expect near and heading take \"within\" (metres or degrees), and only they"},
        {R"({"expect": {"object": "A", "heading": "north", "within": 2}})",
         "/steps/0: expect heading needs a number within +-100000"},
        {R"({"expect": {"object": "A", "heading": 90, "near": [0, 0], "within": 2}})",
         "/steps/0: expect tests near or heading, not both"},
        {R"({"key": [], "for": 1})", "/steps/0: key takes a name or a list of 1 to 4 names"},
        {R"({"key": ["W", "A", "S", "D", "Q"], "for": 1})",
         "/steps/0: key takes a name or a list of 1 to 4 names"},
        {R"({"key": ["W", "Nope"], "for": 1})", "/steps/0: unknown key"},
        {R"({"key": "W", "for": 1, "until": {"near": [0, 0]}})",
         "/steps/0: until active, text, color, near or heading needs \"object\": a path"},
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
        // A new runner and error string for each row, so no message can carry over from the row
        // before.
        app::ScriptRunner s;
        std::string err;
        // The row's step is wrapped as the only one in the list, hence "/steps/0" in every
        // expected message.
        EXPECT_FALSE(s.parse(nlohmann::json::parse(std::string(R"({"steps": [)") + c.step + "]}"), err));
        EXPECT_EQ(err, c.says);
    }
}

// Checks the wording of failures found while running, not while parsing. The inactive Popup is
// still found by its path: it reports "is inactive" or "has no Text", while a path that leads
// nowhere reports "no object".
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
    // All rows share one world, which works because an expect step only reads the scene. Each row
    // adds its own runner and looks at that runner's failure alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        auto script = std::make_unique<app::ScriptRunner>();
        std::string err;
        // A failed parse leaves the whole test, not just this row, since the runner would have
        // nothing valid to run.
        ASSERT_TRUE(script->parse(
            nlohmann::json::parse(std::string(R"({"steps": [{"expect": )") + c.expect + "}]}"), err))
            << err;
        auto* s = w.rt().addSystem(std::move(script));
        // One step of the world is enough for a lone expect to be judged.
        w.world->step();
        // Tests the first character: an empty string means the row passes and no failure is
        // wanted. Otherwise the common prefix is put in front, giving for example "script step 1
        // (expect) failed: no object 'Canvas/Nope'".
        std::string want = *c.failure ? std::string("script step 1 (expect) failed: ") + c.failure : "";
        EXPECT_EQ(s->failure(), want);
    }
}

// Where an object stands and which way it faces, as a driving bot steers by them; a key held until one holds.
TEST(ScriptSteps, PlaceAndHeadingExpectationsAndKeysHeldUntilOne) {
    // The numbers in the rows follow from this pose. "near" compares x and z only, so from [0, 0]
    // the truck is sqrt(3*3 + 4*4) = 5 m away, just outside 4.9. Headings wrap round the circle:
    // -270 is the same as 90 and passes within 1, while -90 is 180 degrees off and fails within
    // 45.
    UiWorld w(R"([{"name": "Truck", "transform": {"position": [3, 0, 4], "rotation": [0, 90, 0]}}])");
    struct Case {
        const char* step;
        // Holds the full message here, because a failed "until" has a different prefix from a
        // failed expect and also names the time that ran out.
        const char* failure;  // "" passes
    } cases[] = {
        {R"({"expect": {"object": "Truck", "near": [3.5, 4], "within": 0.6}})", ""},
        {R"({"expect": {"object": "Truck", "near": [0, 0], "within": 4.9}})",
         "script step 1 (expect) failed: 'Truck' stands at [3, 4], 5 m from where expected"},
        {R"({"expect": {"object": "Truck", "heading": 92, "within": 3}})", ""},
        {R"({"expect": {"object": "Truck", "heading": -270, "within": 1}})", ""},
        {R"({"expect": {"object": "Truck", "heading": -90, "within": 45}})",
         "script step 1 (expect) failed: 'Truck' heads 90 degrees"},
        {R"({"key": ["W", "D"], "for": 0.2, "until": {"object": "Truck", "near": [3, 4], "within": 1}})", ""},
        {R"({"key": ["W", "D"], "for": 0.2, "until": {"object": "Truck", "near": [0, 0], "within": 1}})",
         "script step 1 (key until) failed after 0.2 s: 'Truck' stands at [3, 4], 5 m from where expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        auto script = std::make_unique<app::ScriptRunner>();
        std::string err;
        ASSERT_TRUE(script->parse(nlohmann::json::parse(std::string(R"({"steps": [)") + c.step + "]}"), err))
            << err;
        auto* s = w.rt().addSystem(std::move(script));
        // Outlasts the 0.2 s the keys may be held, so an "until" that never comes true has failed
        // by now. Nothing in the scene moves the truck, so [0, 0] stays 5 m away, while [3, 4]
        // holds from the start.
        w.world->run(0.5);
        EXPECT_EQ(s->failure(), c.failure);
        // Whether it held or failed, the keys are let go.
        EXPECT_FALSE(w.input().getKey(engine::KeyCode::W));
        // Checked apart from W because the step holds a list of keys, and each one in it has to be
        // released.
        EXPECT_FALSE(w.input().getKey(engine::KeyCode::D));
    }
}

}  // namespace

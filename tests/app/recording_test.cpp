// A recording is a script: what was fed to the input layer, frame by frame with each frame's length,
// plays back exactly; malformed or oversized recordings are refused; a full recording stops cleanly.
#include <gtest/gtest.h>

#include "app/recorder.hpp"
#include "app/script.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::KeyCode;
using testing_support::TestWorld;

// Frames of awkward lengths with every kind of input event fed through the input layer.
struct Fed {
    // The same value goes to step and to endFrame, and the playback test later compares it bit for
    // bit with the length read back.
    double dt;
    // May be empty, as in the frame of a third of a second; calling an empty std::function throws,
    // so the recording loop tests it first.
    std::function<void(engine::Input&)> feed;
};
// Built on the first call and shared after that, so both halves of the playback test measure
// against one list.
const std::vector<Fed>& feeds() {
    static const std::vector<Fed> f = {
        {0.016667, [](engine::Input& in) { in.feedKey(KeyCode::W, true); }},
        {0.0123456789,
         [](engine::Input& in) {
             in.feedMousePosition(engine::Vec2(10.25f, 700.5f));
             in.feedMouseButton(0, true);
             in.feedScroll(-1.5f);
         }},
        {1.0 / 3.0, {}},
        {0.02,
         [](engine::Input& in) {
             in.feedMouseButton(0, false);
             // 0.1f has no exact binary form, and 1e4f could be written with an exponent. The
             // playback test looks for them in the text as 0.1 and 10000.
             in.feedTouch(3, engine::Vec2(0.1f, 1e4f), true);
             in.feedTouch(4, engine::Vec2(5, 6), true);
         }},
        {0.0,
         [](engine::Input& in) {
             in.feedTouch(3, engine::Vec2(0.3f, 20), false);
             in.feedAcceleration(engine::Vec3(0.25f, -0.9f, 0.1f));
             in.feedKey(KeyCode::W, false);
             // Finger 4 went down a frame earlier and was not lifted, so this release comes while
             // a touch is still held, in a frame of zero length.
             in.releaseAll();
         }},
        // A pad: plugged in, a stick, a trigger, B (which also plays the back key), and a confirm tap.
        {0.016667,
         [](engine::Input& in) {
             in.feedPadConnected(true);
             in.feedPadAxis(engine::PadAxis::LeftX, -0.75f);
             in.feedPadAxis(engine::PadAxis::RightTrigger, 0.5f);
             in.feedPadButton(engine::PadButton::B, true);
             in.feedPadTouch(0, engine::Vec2(640, 360), true);
         }},
        {0.016667,
         [](engine::Input& in) {
             in.feedPadButton(engine::PadButton::B, false);
             in.feedPadTouch(0, engine::Vec2(640, 360), false);
             in.feedPadConnected(false);
         }},
    };
    return f;
}

TEST(Recording, PlaysBackTheSameEventsAtTheSameFrameLengths) {
    TestWorld live;
    // The quotes, braces and newline inside these values must be escaped in the recording's text,
    // or parsing it back would fail or give different files.
    const nlohmann::json files = {{"DataBase", "{\"_Data\": {}}\n"}, {"profile.kvs", "a : 1 : int"}};
    app::Recorder rec(7, "llvmpipe \"soft\"", files);
    live.input().setObserver(&rec);
    std::vector<int> touchesLive;
    for (const Fed& f : feeds()) {
        if (f.feed) f.feed(live.input());
        // The order is feed, step, endFrame: endFrame closes the frame holding the events fed
        // since the previous one, and playback below repeats the same order.
        live.step(f.dt);
        rec.endFrame(f.dt);
        touchesLive.push_back(live.input().touchCount());
    }
    // The world holds a plain pointer to rec, which is destroyed before it, so the recorder is
    // detached once the last frame is closed.
    live.input().setObserver(nullptr);
    std::string text;
    rec.text(text);
    const nlohmann::json j = nlohmann::json::parse(text);
    EXPECT_EQ(j["recorded"]["seed"], 7);
    EXPECT_EQ(j["recorded"]["renderer"], "llvmpipe \"soft\"");
    EXPECT_EQ(j["recorded"]["data"], files);
    EXPECT_EQ(j["recorded"]["frames"], feeds().size());
    EXPECT_EQ(j["recorded"]["truncated"], false);

    // Played into a fresh world, watched by a second recorder: the same text, and the same input state.
    TestWorld played;
    auto runner = std::make_unique<app::ScriptRunner>();
    std::string err;
    ASSERT_TRUE(runner->parse(j, err)) << err;
    EXPECT_EQ(runner->recorded(), j["recorded"]);
    // Ownership moves to the runtime here, so parse has to come first, and the returned pointer is
    // what the rest of the test uses.
    auto* script = played.rt().addSystem(std::move(runner));
    app::Recorder again(7, "llvmpipe \"soft\"", files);
    played.input().setObserver(&again);
    std::vector<int> touchesPlayed;
    std::vector<double> lengths;
    // No frame can have a negative length, so a call that returned true without setting dt would
    // show up in the comparison of lengths.
    double dt = -1;
    // Each call feeds one recorded frame's events and hands back its length; false means there are
    // no frames left.
    while (script->feedRecordedFrame(played.rt(), dt)) {
        played.step(dt);
        again.endFrame(dt);
        lengths.push_back(dt);
        touchesPlayed.push_back(played.input().touchCount());
    }
    played.input().setObserver(nullptr);
    EXPECT_TRUE(script->finished());
    // An assertion that stops the test, because the loop after it indexes feeds() by the number of
    // lengths played.
    ASSERT_EQ(lengths.size(), feeds().size());
    // Exact equality is intended: 0.0123456789 and 1.0 / 3.0 must pass through the text without
    // losing a bit.
    for (size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(lengths[i], feeds()[i].dt) << "frame " << i;
    std::string textAgain;
    again.text(textAgain);
    // Both recorders were built with the same seed, renderer and files, so a difference can only
    // come from the frames.
    EXPECT_EQ(textAgain, text);
    EXPECT_EQ(touchesPlayed, touchesLive);
    EXPECT_NE(text.find("[\"touch\", 3, 0.1, 10000, 1]"), std::string::npos) << text;
}

// Calls the recorder directly, without a world, so the expected list follows from the calls alone:
// each frame is its length followed by its events in call order.
TEST(Recording, WindowEventsAndTheirOrderAreKept) {
    app::Recorder rec(1);
    rec.resized(640, 360);
    rec.focused(true);
    rec.endFrame(0.5);
    // The release comes before the loss of focus in the same frame, and must stay before it in the
    // text.
    rec.inputFed({engine::InputEvent::ReleaseAll});
    rec.focused(false);
    rec.paused(true);
    rec.endFrame(0.25);
    rec.paused(false);
    rec.resized(800, 600);
    rec.endFrame(0.125);
    std::string text;
    rec.text(text);
    const auto frames = nlohmann::json::parse(text)["steps"][0]["frames"];
    EXPECT_EQ(frames, nlohmann::json::parse(R"([[0.5, ["size", 640, 360], ["focus", 1]],
        [0.25, ["release"], ["focus", 0], ["pause", 1]], [0.125, ["pause", 0], ["size", 800, 600]]])"));
    app::ScriptRunner s;
    std::string err;
    EXPECT_TRUE(s.parse(nlohmann::json::parse(text), err)) << err;
}

TEST(Recording, AFullRecordingStopsWhereItFillsAndStillPlays) {
    // The last argument limits the recording. The hundred frames fed below exceed 200, yet more
    // than three still fit.
    app::Recorder rec(1, "", nlohmann::json::object(), 200);
    int fed = 0;
    for (; fed < 100; ++fed) {
        // Even counts press the key and odd ones release it, so each frame carries exactly one
        // event.
        rec.inputFed({engine::InputEvent::Key, static_cast<int>(KeyCode::A), fed % 2 == 0});
        rec.endFrame(0.016667);
    }
    EXPECT_TRUE(rec.truncated());
    EXPECT_GT(rec.frames(), 3);
    EXPECT_LT(rec.frames(), fed);
    std::string text;
    rec.text(text);
    // textBytes is an upper bound on the length of the written text, and it must hold for a
    // truncated recording too.
    EXPECT_LE(text.size(), rec.textBytes());
    const nlohmann::json j = nlohmann::json::parse(text);
    EXPECT_EQ(j["recorded"]["truncated"], true);
    // The count and the list agree after the cut, so no half-written frame is left in the text.
    EXPECT_EQ(j["steps"][0]["frames"].size(), static_cast<size_t>(rec.frames()));
    app::ScriptRunner s;
    std::string err;
    EXPECT_TRUE(s.parse(j, err)) << err;

    // More events in one frame than a frame may hold end the recording too.
    app::Recorder busy(1);
    busy.endFrame(0.01);
    // The <= makes this one event more than the limit.
    for (size_t i = 0; i <= app::Recorder::kMaxFrameEvents; ++i) busy.inputFed({engine::InputEvent::Scroll});
    busy.endFrame(0.01);
    EXPECT_TRUE(busy.truncated());
    // Only the empty first frame counts: the overfull one is dropped whole, not kept with its
    // first events.
    EXPECT_EQ(busy.frames(), 1);
}

// Each value is well-formed JSON, so nlohmann's parser accepts it and the refusal has to come from
// ScriptRunner.
TEST(Recording, MalformedFramesAreRefusedWithTheirPlace) {
    struct Case {
        const char* frames;
        const char* says;
    } cases[] = {
        {R"(5)", "frames needs a list of frames"},
        {R"([-0.1])", "/steps/0: frames/0: a frame is its length in seconds"},
        {R"([0.1, "x"])", "frames/1: a frame is its length"},
        {R"([[3601]])", "a frame is its length in seconds (0 to 3600)"},
        {R"([[0.1, ["jump"]]])", "unknown event 'jump'"},
        {R"([[0.1, 5]])", "an event is [kind, ...]"},
        {R"([[0.1, ["key", "Nope", 1]]])", "key event"},
        {R"([[0.1, ["key", "W", 2]]])", "key event"},
        {R"([[0.1, ["button", 3, 1]]])", "button event"},
        {R"([[0.1, ["mouse", 1e6, 0]]])", "within +-100000 pixels"},
        {R"([[0.1, ["touch", 10, 1, 1, 1]]])", "finger 0 to 9"},
        {R"([[0.1, ["touch", 0, 1, 1]]])", "touch event"},
        {R"([[0.1, ["accel", 0, 500, 0]]])", "within +-100 g"},
        {R"([[0.1, ["release", 1]]])", "release event"},
        {R"([[0.1, ["pause", 0.5]]])", "pause event"},
        {R"([[0.1, ["size", 0, 720]]])", "1 to 16384 pixels"},
        {R"([[0.1, ["size", 1280.5, 720]]])", "size event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        app::ScriptRunner s;
        std::string err;
        EXPECT_FALSE(
            s.parse(nlohmann::json::parse(std::string(R"({"steps": [{"frames": )") + c.frames + "}]}"), err));
        // The table holds only a fragment of each message, enough to tell which rule refused the
        // frame.
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // How the run was started is an object, its renderer a short name.
    for (const char* recorded : {R"(5)", R"({"renderer": 3})", R"({"data": []})", R"({"data": {"../x": ""}})",
                                 R"({"data": {"DataBase": 5}})"}) {
        app::ScriptRunner s;
        std::string err;
        EXPECT_FALSE(s.parse(
            nlohmann::json::parse(std::string(R"({"steps": [], "recorded": )") + recorded + "}"), err));
        // The list of steps is empty here, so the path in the message shows that the recorded
        // object was what got refused.
        EXPECT_NE(err.find("/recorded"), std::string::npos) << err;
    }
    // A frame of more events than a frame holds, and a sound frame at the limit.
    nlohmann::json frame = nlohmann::json::array({0.1});
    // The length sits at index 0 and is not an event, so the array ends up with 257 elements for
    // 256 events.
    for (size_t i = 0; i < 256; ++i) frame.push_back(nlohmann::json::array({"scroll", 1}));
    app::ScriptRunner s;
    std::string err;
    EXPECT_TRUE(s.parse({{"steps", {{{"frames", {frame}}}}}}, err)) << err;
    // The same frame grows by a single event, so nothing else can explain why it is now refused.
    frame.push_back(nlohmann::json::array({"scroll", 1}));
    EXPECT_FALSE(s.parse({{"steps", {{{"frames", {frame}}}}}}, err));
    EXPECT_NE(err.find("at most 256 events"), std::string::npos) << err;
}

}  // namespace

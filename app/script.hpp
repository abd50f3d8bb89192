#pragma once
// Scripts drive the game from outside: {"steps": [...]} run in order, each from the start of a frame.
//   {"wait": 2.5}                      wait real (unscaled) seconds
//   {"wait": 10, "until": {...}}       wait until the expectation (as in expect) holds; fail if it
//                                      still does not after the seconds
//   {"key": "W", "for": 3.0}           hold a key (["W", "A"]: several together)
//   {"key": "W", "for": 20, "until": {...}}
//                                      hold it until the expectation holds; fail if it still does not
//                                      after the seconds
//   {"app": "pause"|"resume"|"focus"|"unfocus"|"quit"}
//   {"click": "Canvas/Menu/Play"}      press and release (next frame) finger 0 on a UI object's centre
//   {"hold": "Canvas/Pedal", "for": 1} press there, release after the seconds
//   {"touch": [[x0, y0], [x1, y1], ...], "for": 0.5}
//                                      finger 0 down at the first point (screen pixels, origin
//                                      bottom-left), moving along the points, up at the last
//   {"touch": [[[x0, y0], [x1, y1]], [[x0, y0], [x1, y1]]], "for": 0.5}
//   {"fingers": [[[x0, y0], [x1, y1]], [[x0, y0], [x1, y1]]], "for": 0.5}
//                                      several fingers at once (ids 0, 1, ...), each along its own
//                                      points, all down together and up together
//   {"expect": {"scene": "MenuScene"}} the current scene's name
//   {"expect": {"focus": "GameManager/MainMenu/Play"}}
//                                      the pad's menu focus is on that button
//   {"expect": {"log": "text"}}        a log line containing the text has appeared
//   {"expect": {"object": "Canvas/Popup", "active": false}}
//                                      an object (found even when inactive) is or is not active
//   {"expect": {"object": "Canvas/Coins", "text": "120"}}
//                                      the object's Text shows exactly this string, and the
//                                      object is active in the hierarchy (say "active": false to
//                                      read a hidden one's text)
//   {"expect": {"object": "TowTruck", "near": [x, z], "within": 3}}
//                                      the object stands within 3 m of that ground point
//   {"expect": {"object": "TowTruck", "heading": 90, "within": 5}}
//                                      it faces that way (0 is +z, 90 is +x), within 5 degrees
//   {"clock": {"advance": 86400}}      move the wall clock by seconds (negative: back)
//   {"clock": {"set": "2026-12-24T10:00:00"}}
//                                      fix the wall clock at a local date-time
//   {"clock": {"error": "no time"}}    every clock reading fails with the message ("" clears it)
//   {"gamepad": {"buttons": ["A"], "axes": {"LeftY": 1, "RightTrigger": 0.5}}, "for": 1.0}
//                                      a pad (plugged in by the first such step) holds the buttons and
//                                      the axes (sticks -1..1, y up; triggers 0..1) for the seconds, then
//                                      lets go and centres them; without "for" a tap; "until" as for key
//   {"frames": [0.016667, [0.016667, ["key", "W", 1], ...], ...]}
//                                      a recorded run (see app/recorder.hpp): frame by frame, each
//                                      frame of its own length with its events fed before it
// A quit (the step, or a button that quits) ends the script successfully.
// A failed expectation ends the run with exit status 1 and a message naming the step.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/system.hpp"
#include "engine/input/input.hpp"

namespace app {

class Recorder;

// One thing fed before a recorded frame: an input event, or what the window told the game.
struct RecordedEvent {
    enum class Kind { Input, Pause, Focus, Size } kind = Kind::Input;
    engine::InputEvent input;
    bool on = false;  // pause and focus
    int width = 0, height = 0;
};

struct RecordedFrame {
    double dt = 0;
    std::vector<RecordedEvent> events;
};

struct ScriptStep {
    enum class Kind { Wait, Key, App, Expect, Click, Hold, Touch, Clock, Gamepad, Frames };
    Kind kind = Kind::Wait;
    double duration = 0;
    std::vector<engine::KeyCode> keys;               // key: held together
    std::string text;                                // app: the notification; click and hold: the UI path
    std::vector<std::vector<engine::Vec2>> fingers;  // touch: each finger's points (finger 0 first)
    nlohmann::json expect;                           // expect and wait-until; clock: the step's object
    std::vector<engine::PadButton> buttons;          // gamepad: held together
    std::vector<std::pair<engine::PadAxis, float>> axes;  // gamepad: set for the step
    std::vector<RecordedFrame> frames;                    // frames: the recorded run
};

class ScriptRunner : public engine::System {
  public:
    // Reads and checks a script; false with `err` set when it is malformed.
    bool load(const std::string& path, std::string& err);
    bool parse(const nlohmann::json& j, std::string& err);

    // Hooks the log before the first frame so `expect log` sees everything.
    void attach(engine::Runtime& rt);
    void input(engine::Runtime& rt) override;

    bool finished() const { return next_ >= steps_.size(); }
    // A recording's "recorded" object (how its run was started, see app/recorder.hpp); null otherwise.
    const nlohmann::json& recorded() const { return recorded_; }
    // Before a frame: when a frames step plays, feeds its next frame's events and sets `dt` to the
    // frame's recorded length; false (nothing done) otherwise. A frames step plays only frames fed so.
    bool feedRecordedFrame(engine::Runtime& rt, double& dt);
    // The game quitting (an exit button, the window closed) also ends the script: what was left
    // cannot run, and nothing failed.
    void endByQuit() { next_ = steps_.size(); }
    // Told of the application notifications the script's steps send, as a window's would be (a
    // recorded run's input reaches the recorder through the input layer).
    void setRecorder(Recorder* r) { recorder_ = r; }
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

  private:
    bool check(engine::Runtime& rt, const ScriptStep& s, std::string& why) const;
    // Finger 0 for click and hold, the step's fingers for touch; false (with the failure set) when the UI
    // object is missing.
    bool pointerStep(engine::Runtime& rt, engine::Input* in, const ScriptStep& s, bool& done);

    std::vector<ScriptStep> steps_;
    nlohmann::json recorded_;
    Recorder* recorder_ = nullptr;
    size_t next_ = 0;
    double elapsed_ = 0;
    bool stepStarted_ = false;
    int stepFrames_ = 0;
    size_t framesFed_ = 0;  // frames of the current frames step fed so far
    bool fedThisFrame_ = false;
    engine::Vec2 pointerAt_{0};
    std::string failure_;
    bool padPlugged_ = false;
    std::shared_ptr<engine::CaptureSink> logCapture_;
};

}  // namespace app

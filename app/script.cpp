/*
 * Loads a script of steps from JSON, checks it in full before anything runs, and then plays it
 * into a running game frame by frame. parse() settles types and ranges while it builds the
 * ScriptStep list, so check() and input() read a step's members without testing them again.
 * attach() belongs after loading, because it looks through the steps. Within a frame,
 * feedRecordedFrame() comes before input(): the first feeds a recorded frame, the second advances
 * through the steps, and both share next_ and framesFed_. The first failure fills failure_, asks
 * the runtime to quit and keeps later steps from starting.
 */
#include "app/script.hpp"

#include "app/recorder.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/json_text.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/text.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/clock.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"

namespace app {

using engine::KeyCode;
using Kind = ScriptStep::Kind;

// Errors come out with the file's path in front, then the place in the JSON, then the reason.
// parse() does not know the path, so it is added here after a failure.
bool ScriptRunner::load(const std::string& path, std::string& err) {
    std::ifstream in(path);
    if (!in) {
        err = path + ": cannot read the script";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j;
    engine::JsonTextError bad;
    if (!engine::parseJsonText(ss.str(), j, bad)) {
        // An empty pointer means the document's root, which is shown as "/" so that the message
        // keeps its three parts.
        err = path + ": " + (bad.pointer.empty() ? "/" : bad.pointer) + ": " + bad.reason;
        return false;
    }
    if (!parse(j, err)) {
        err = path + ": " + err;
        return false;
    }
    return true;
}

// What a script may ask for: steps of up to an hour each, touches within 100,000 pixels of the origin,
// up to 10 fingers of 1000 points each, clock moves of up to 10^9 seconds (about 31 years) either way,
// and 10,000 steps.
constexpr double kMaxStepSeconds = 3600;
constexpr float kMaxTouchPixels = 1e5f;
constexpr size_t kMaxKeys = 4;
constexpr double kMaxPlace = 1e5;  // metres or degrees a place or heading step may name
constexpr size_t kMaxFingers = 10, kMaxPoints = 1000, kMaxSteps = 10000;
constexpr int64_t kMaxClockAdvance = 1'000'000'000;
// A recording: up to a million frames of up to an hour each, 256 events a frame, a window of up to
// 16384 pixels a side, a tilt of up to 100 g.
constexpr size_t kMaxFrames = 1'000'000, kMaxFrameEvents = 256;
constexpr double kMaxWindowSide = 16384, kMaxTilt = 100;

// "#rrggbb" in capitals, or nothing when `s` is not one.
static std::optional<std::string> hexColour(const std::string& s) {
    // The capitals matter: check() compares the result as text with colourText(), which prints
    // capitals, so "#1a2b3c" must become "#1A2B3C" to match. The casts to unsigned char are needed
    // because isxdigit and toupper are undefined for negative values other than EOF.
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    std::string out = "#";
    for (size_t i = 1; i < s.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    }
    return out;
}

// A colour as "#RRGGBB", each channel rounded to the nearest of 256 steps.
static std::string colourText(const engine::Color& c) {
    // Clamping comes first so that a channel above 1 still fits two digits: 1.5 gives 255, "FF".
    // Halves round up, so 0.5 * 255 = 127.5 gives 128, "80". The buffer of 8 holds exactly "#",
    // six digits and the terminator.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// A place or a heading as a failure shows it, to a tenth.
static std::string tenth(double v) { return engine::formatShortest(std::round(v * 10) / 10); }

// A step's seconds, 0 to an hour; otherwise false with `err` set from `needs` ("wait needs seconds").
static bool seconds(const nlohmann::json& j, double& out, const std::string& needs, std::string& err) {
    // The comma form used throughout the parser sets err and then returns false, in one statement.
    if (!j.is_number()) return err = needs, false;
    const double v = j.get<double>();
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!(v >= 0 && v <= kMaxStepSeconds))
        return err = needs + " from 0 to " + engine::formatShortest(kMaxStepSeconds) + ", got " +
                     engine::formatShortest(v),
               false;
    out = v;
    return true;
}

// One recorded event: [kind, figures...]; "" when it is sound, else what is wrong with it.
static std::string readEvent(const nlohmann::json& e, RecordedEvent& out) {
    using E = engine::InputEvent;
    // Short-circuiting keeps e[0] from being read on an empty list or on something that is not a
    // list.
    if (!e.is_array() || e.empty() || !e[0].is_string()) return "an event is [kind, ...]";
    const std::string kind = e[0].get<std::string>();
    // Figure i (after the kind and any name), within +-limit; whole when asked.
    auto num = [&](size_t i, double limit, double& v, bool whole = false) {
        // A missing figure fails like one of the wrong type, so an index past the end is not read.
        if (i >= e.size() || !e[i].is_number()) return false;
        v = e[i].get<double>();
        // The limit is symmetric, so callers that want no negatives also test for them: limit 1,
        // whole, and not below 0 leaves just 0 and 1.
        return std::abs(v) <= limit && (!whole || v == std::floor(v));
    };
    // The size must match exactly, so an event with a figure too many is refused rather than read
    // in part.
    auto count = [&](size_t n) { return e.size() == n; };
    double a = 0, b = 0, c = 0, d = 0;
    const std::string bad = kind + " event: ";
    // Starts from the defaults, so the fields a kind does not set below hold nothing from an
    // earlier use of `out`.
    out = {};
    if (kind == "key" || kind == "padkey") {
        // A wrong size or a name that is not text becomes KeyCode::None, the value that also
        // stands for an unknown name, so the one test below covers these cases and reports them
        // with the same message.
        engine::KeyCode k = count(3) && e[1].is_string() ? engine::keyFromName(e[1].get<std::string>())
                                                         : engine::KeyCode::None;
        if (k == engine::KeyCode::None || !num(2, 1, a, true) || a < 0)
            return bad + "[\"" + kind + "\", name, 0 or 1]";
        out.input = {E::Key, static_cast<int>(k), a == 1};
        out.input.fromPad = kind == "padkey";
    } else if (kind == "pad") {
        // PadButton::Count plays the part that KeyCode::None plays for keys: the value for "no
        // such button".
        engine::PadButton p = count(3) && e[1].is_string()
                                  ? engine::padButtonFromName(e[1].get<std::string>())
                                  : engine::PadButton::Count;
        if (p == engine::PadButton::Count || !num(2, 1, a, true) || a < 0)
            return bad + "[\"pad\", button name, 0 or 1]";
        out.input = {E::PadButton, static_cast<int>(p), a == 1};
    } else if (kind == "axis") {
        engine::PadAxis x = count(3) && e[1].is_string() ? engine::padAxisFromName(e[1].get<std::string>())
                                                         : engine::PadAxis::Count;
        if (x == engine::PadAxis::Count || !num(2, 1, a)) return bad + "[\"axis\", axis name, -1 to 1]";
        // The axis value travels in pos.x, the place Recorder::inputFed() reads it from, so a
        // recorded axis comes back in the same field.
        out.input = {E::PadAxis, static_cast<int>(x), false, engine::Vec2(static_cast<float>(a), 0)};
    } else if (kind == "padconn") {
        if (!count(2) || !num(1, 1, a, true) || a < 0) return bad + "[\"padconn\", 0 or 1]";
        out.input = {E::PadConnected, 0, a == 1};
    } else if (kind == "button") {
        if (!count(3) || !num(1, 2, a, true) || a < 0 || !num(2, 1, b, true) || b < 0)
            return bad + "[\"button\", 0 to 2, 0 or 1]";
        out.input = {E::MouseButton, static_cast<int>(a), b == 1};
    } else if (kind == "mouse") {
        if (!count(3) || !num(1, kMaxTouchPixels, a) || !num(2, kMaxTouchPixels, b))
            return bad + "[\"mouse\", x, y] within +-" + engine::formatShortest(kMaxTouchPixels) + " pixels";
        out.input = {E::MousePosition, 0, false, engine::Vec2(static_cast<float>(a), static_cast<float>(b))};
    } else if (kind == "scroll") {
        if (!count(2) || !num(1, kMaxTouchPixels, a)) return bad + "[\"scroll\", dy]";
        out.input = {E::Scroll, 0, false, engine::Vec2(static_cast<float>(a), 0)};
    } else if (kind == "touch" || kind == "padtouch") {
        // Fingers run from 0 to kMaxFingers - 1, that is 0 to 9. The pad's touches share this
        // branch and differ just in the flag set below.
        if (!count(5) || !num(1, kMaxFingers - 1, a, true) || a < 0 || !num(2, kMaxTouchPixels, b) ||
            !num(3, kMaxTouchPixels, c) || !num(4, 1, d, true) || d < 0)
            return bad + "[\"touch\", finger 0 to " + std::to_string(kMaxFingers - 1) + ", x, y, 0 or 1]";
        out.input = {E::Touch, static_cast<int>(a), d == 1,
                     engine::Vec2(static_cast<float>(b), static_cast<float>(c))};
        out.input.fromPad = kind == "padtouch";
    } else if (kind == "accel") {
        if (!count(4) || !num(1, kMaxTilt, a) || !num(2, kMaxTilt, b) || !num(3, kMaxTilt, c))
            return bad + "[\"accel\", x, y, z] within +-" + engine::formatShortest(kMaxTilt) + " g";
        out.input = {E::Acceleration, 0, false, engine::Vec2(0),
                     engine::Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c))};
    } else if (kind == "release") {
        if (!count(1)) return bad + "[\"release\"]";
        out.input = {E::ReleaseAll};
    } else if (kind == "pause" || kind == "focus") {
        if (!count(2) || !num(1, 1, a, true) || a < 0) return bad + "[\"" + kind + "\", 0 or 1]";
        // Pause, focus and size are not input events. They get kinds of their own, and
        // feedRecordedFrame() passes them to the runtime or the render system instead of to Input.
        out.kind = kind == "pause" ? RecordedEvent::Kind::Pause : RecordedEvent::Kind::Focus;
        out.on = a == 1;
    } else if (kind == "size") {
        if (!count(3) || !num(1, kMaxWindowSide, a, true) || a < 1 || !num(2, kMaxWindowSide, b, true) ||
            b < 1)
            return bad + "[\"size\", w, h], 1 to " + engine::formatShortest(kMaxWindowSide) + " pixels";
        out.kind = RecordedEvent::Kind::Size;
        out.width = static_cast<int>(a), out.height = static_cast<int>(b);
    } else {
        return "unknown event '" + kind + "'";
    }
    return {};
}

// A frames step's list: each frame a length, or [length, event, ...].
static bool readFrames(const nlohmann::json& list, std::vector<RecordedFrame>& out, std::string& err) {
    if (!list.is_array()) return err = "frames needs a list of frames", false;
    if (list.size() > kMaxFrames)
        return err = "frames holds at most " + std::to_string(kMaxFrames) + " frames, this one " +
                     std::to_string(list.size()),
               false;
    // Reserving comes after the count check, so the room asked for is bounded by kMaxFrames.
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& f = list[i];
        const std::string at = "frames/" + std::to_string(i) + ": ";
        RecordedFrame fr;
        // The length is the first entry of a list, or the value itself. An empty list stands for
        // itself here and then fails the number test, so [] is refused as a frame.
        const nlohmann::json& len = f.is_array() && !f.empty() ? f[0] : f;
        if (!len.is_number() || !(len.get<double>() >= 0 && len.get<double>() <= kMaxStepSeconds))
            return err = at + "a frame is its length in seconds (0 to " +
                         engine::formatShortest(kMaxStepSeconds) + "), or [length, event, ...]",
                   false;
        fr.dt = len.get<double>();
        if (f.is_array()) {
            // The subtraction cannot wrap, since an empty list was refused above. The bound equals
            // Recorder::kMaxFrameEvents; lowering it alone would make the parser refuse full
            // frames that the recorder had written.
            if (f.size() - 1 > kMaxFrameEvents)
                return err = at + "a frame holds at most " + std::to_string(kMaxFrameEvents) + " events",
                       false;
            for (size_t k = 1; k < f.size(); ++k) {
                RecordedEvent ev;
                std::string why = readEvent(f[k], ev);
                if (!why.empty()) return err = at + why, false;
                fr.events.push_back(ev);
            }
        }
        out.push_back(std::move(fr));
    }
    return true;
}

// Earlier steps are cleared first, so a runner can parse again. On failure steps_ keeps the steps
// read before the bad one, so a false result means the list is incomplete and not to be played.
bool ScriptRunner::parse(const nlohmann::json& j, std::string& err) {
    steps_.clear();
    recorded_ = nullptr;
    if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array()) {
        err = "expected {\"steps\": [...]}";
        return false;
    }
    if (j.contains("recorded")) {
        const auto& r = j["recorded"];
        if (!r.is_object() ||
            (r.contains("renderer") &&
             !(r["renderer"].is_string() && r["renderer"].get_ref<const std::string&>().size() <= 256)))
            return err =
                       "/recorded: expected {\"seed\": ..., \"renderer\": a name of up to 256 characters, "
                       "...}",
                   false;
        if (r.contains("data")) {
            const auto& d = r["data"];
            if (!d.is_object()) return err = "/recorded/data: expected {\"file\": text, ...}", false;
            // The names must match Recorder::startFiles() exactly, so a name with a folder in it
            // is refused too. The size bound comes from the recorder as well, which keeps the
            // writing and the reading side on the same limits.
            for (auto& [name, text] : d.items()) {
                const auto& allowed = Recorder::startFiles();
                if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
                    return err = "/recorded/data: a recording cannot hold '" + name + "'", false;
                if (!text.is_string() ||
                    text.get_ref<const std::string&>().size() > Recorder::kMaxStartFileBytes)
                    return err = "/recorded/data/" + name + ": expected a text of up to " +
                                 std::to_string(Recorder::kMaxStartFileBytes) + " bytes",
                           false;
            }
        }
        // Kept after its checks have passed, so a refused "recorded" part leaves recorded_ null.
        recorded_ = r;
    }
    const auto& arr = j["steps"];
    if (arr.size() > kMaxSteps) {
        err = "a script holds at most " + std::to_string(kMaxSteps) + " steps, this one " +
              std::to_string(arr.size());
        return false;
    }
    for (size_t i = 0; i < arr.size(); ++i) {
        const auto& s = arr[i];
        std::string at = "/steps/" + std::to_string(i) + ": ";
        ScriptStep st;
        if (!s.is_object()) {
            err = at + "expected a step object";
            return false;
        }
        // Shared by "until" and "expect". It checks names, types and combinations while loading,
        // which is what lets check() call get<>() directly on the members; a test added to check()
        // needs its type checked here too.
        auto expectation = [&](const nlohmann::json& e, const char* what) {
            if (!e.is_object() || e.empty()) return err = at + what + " needs an object", false;
            for (auto& [k, v] : e.items()) {
                if (k != "scene" && k != "log" && k != "object" && k != "active" && k != "text" &&
                    k != "color" && k != "near" && k != "heading" && k != "within" && k != "focus")
                    return err = at + what + " cannot test '" + k + "'", false;
                if (k == "near") {
                    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
                        !(std::abs(v[0].get<double>()) <= kMaxPlace &&
                          std::abs(v[1].get<double>()) <= kMaxPlace))
                        return err = at + what + " near needs [x, z] within +-" +
                                     engine::formatShortest(kMaxPlace) + " m",
                               false;
                } else if (k == "heading" || k == "within") {
                    if (!v.is_number() || !(std::abs(v.get<double>()) <= kMaxPlace))
                        return err = at + what + " " + k + " needs a number within +-" +
                                     engine::formatShortest(kMaxPlace),
                               false;
                } else if (k == "active" ? !v.is_boolean() : !v.is_string()) {
                    return err = at + what + " " + k +
                                 (k == "active" ? " needs true or false" : " needs a string"),
                           false;
                }
            }
            if ((e.contains("active") || e.contains("text") || e.contains("color") || e.contains("near") ||
                 e.contains("heading")) &&
                !e.contains("object"))
                return err = at + what + " active, text, color, near or heading needs \"object\": a path",
                       false;
            // Compares two yes-or-no values, so it refuses both halves of a pair on their own:
            // {"object": "Car", "within": 5} gives false != true, and "near" without "within"
            // gives true != false.
            if ((e.contains("near") || e.contains("heading")) != e.contains("within"))
                return err =
                           at + what + " near and heading take \"within\" (metres or degrees), and only they",
                       false;
            if (e.contains("near") && e.contains("heading"))
                return err = at + what + " tests near or heading, not both", false;
            // The loop above has already made sure that "color" is text. check() dereferences
            // hexColour() of the same value without a test and relies on this line.
            if (e.contains("color") && !hexColour(e["color"].get<std::string>()))
                return err = at + what + " color needs \"#RRGGBB\"", false;
            return true;
        };
        // The first member found in this chain decides the step's kind and the rest of the chain
        // is not looked at: a step with both "wait" and "key" is a wait, and its key is not
        // pressed.
        if (s.contains("wait")) {
            st.kind = Kind::Wait;
            if (!seconds(s["wait"], st.duration, at + "wait needs seconds", err)) return false;
            if (s.contains("until")) {
                // Wait at most that long for the expectation to hold.
                st.expect = s["until"];
                if (!expectation(st.expect, "until")) return false;
            }
        } else if (s.contains("key")) {
            st.kind = Kind::Key;
            // One key, or a few held together (drive and steer: ["W", "A"]).
            const nlohmann::json& names = s["key"];
            if (names.is_array() && (names.empty() || names.size() > kMaxKeys))
                return err = at + "key takes a name or a list of 1 to " + std::to_string(kMaxKeys) + " names",
                       false;
            // A lone name is wrapped into a list of one, so a single loop reads both forms.
            for (const auto& n : names.is_array() ? names : nlohmann::json::array({names})) {
                KeyCode k = n.is_string() ? engine::keyFromName(n.get<std::string>()) : KeyCode::None;
                if (k == KeyCode::None) return err = at + "unknown key", false;
                st.keys.push_back(k);
            }
            // A missing "for" becomes a null value, which seconds() refuses as not being a number.
            // This makes the time compulsory for a key step, even one with "until", where it is
            // the longest wait.
            if (!seconds(s.value("for", nlohmann::json()), st.duration, at + "key needs \"for\" seconds",
                         err))
                return false;
            if (s.contains("until")) {
                // Held until the expectation holds, at most the seconds.
                st.expect = s["until"];
                if (!expectation(st.expect, "until")) return false;
            }
        } else if (s.contains("app")) {
            st.kind = Kind::App;
            // Anything but text becomes an empty string, which is not among the words below, so it
            // is refused with the same message.
            st.text = s["app"].is_string() ? s["app"].get<std::string>() : "";
            if (st.text != "pause" && st.text != "resume" && st.text != "focus" && st.text != "unfocus" &&
                st.text != "quit")
                return err = at + "app is one of pause, resume, focus, unfocus, quit", false;
        } else if (s.contains("expect")) {
            st.kind = Kind::Expect;
            st.expect = s["expect"];
            if (!expectation(st.expect, "expect")) return false;
        } else if (s.contains("click")) {
            st.kind = Kind::Click;
            if (!s["click"].is_string() || s["click"].get<std::string>().empty())
                return err = at + "click needs a UI path", false;
            st.text = s["click"].get<std::string>();
        } else if (s.contains("hold")) {
            st.kind = Kind::Hold;
            if (!s["hold"].is_string() || s["hold"].get<std::string>().empty())
                return err = at + "hold needs a UI path", false;
            st.text = s["hold"].get<std::string>();
            if (!seconds(s.value("for", nlohmann::json()), st.duration, at + "hold needs \"for\" seconds",
                         err))
                return false;
        } else if (s.contains("touch") || s.contains("fingers")) {
            st.kind = Kind::Touch;
            // With both members present "touch" is the one read, though "fingers" still settles
            // that the value is taken as several fingers.
            const auto& pts = s.contains("touch") ? s["touch"] : s["fingers"];
            // One finger's points: "" when they are fine, else what is wrong with them.
            auto readPoints = [&](const nlohmann::json& list, std::vector<engine::Vec2>& out) -> std::string {
                // "shape" is a marker, not a message: the caller replaces it with the wording for
                // one finger or for several, which this lambda does not know. Empty lists are
                // refused because alongPoints() takes front() and back() of the result.
                if (!list.is_array() || list.empty()) return "shape";
                if (list.size() > kMaxPoints)
                    return "touch takes at most " + std::to_string(kMaxPoints) + " points a finger";
                for (const auto& p : list) {
                    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                        return "shape";
                    const double x = p[0].get<double>(), y = p[1].get<double>();
                    // The range is tested on the doubles, before they are narrowed to float.
                    if (!(std::abs(x) <= kMaxTouchPixels && std::abs(y) <= kMaxTouchPixels))
                        return "touch points lie within +-" + engine::formatShortest(kMaxTouchPixels) +
                               " pixels, got [" + engine::formatShortest(x) + ", " +
                               engine::formatShortest(y) + "]";
                    out.emplace_back(static_cast<float>(x), static_cast<float>(y));
                }
                return "";
            };
            // One finger's points, or (a list whose entries are lists of points) several fingers.
            const bool several =
                s.contains("fingers") || (pts.is_array() && !pts.empty() && pts[0].is_array() &&
                                          !pts[0].empty() && pts[0][0].is_array());
            // Depth tells the forms apart. In [[10, 20], [30, 40]] the first entry's first entry
            // is a number, so it is one finger's path; in [[[10, 20]], [[30, 40]]] it is a list,
            // so there are two fingers. "fingers" means several whatever the depth.
            const std::string shape = several ? "touch needs a list of [x, y] points for each finger"
                                              : "touch needs a list of [x, y] points";
            if (several && (!pts.is_array() || pts.empty())) return err = at + shape, false;
            if (several && pts.size() > kMaxFingers)
                return err = at + "touch takes at most " + std::to_string(kMaxFingers) + " fingers", false;
            // For a single finger the loop runs once and reads the list itself; for several it
            // reads one entry a turn. A finger's place in st.fingers later becomes its touch
            // number.
            for (size_t f = 0; f < (several ? pts.size() : 1); ++f) {
                st.fingers.emplace_back();
                std::string why = readPoints(several ? pts[f] : pts, st.fingers.back());
                if (!why.empty()) return err = at + (why == "shape" ? shape : why), false;
            }
            if (!seconds(s.value("for", nlohmann::json()), st.duration, at + "touch needs \"for\" seconds",
                         err))
                return false;
        } else if (s.contains("gamepad")) {
            st.kind = Kind::Gamepad;
            const auto& g = s["gamepad"];
            const std::string form =
                at + "gamepad needs {\"buttons\": [names], \"axes\": {name: value}} (either or both)";
            if (!g.is_object() || g.empty()) return err = form, false;
            for (const auto& [key, value] : g.items()) {
                if (key == "buttons") {
                    if (!value.is_array() || value.size() > 15) return err = form, false;
                    for (const auto& n : value) {
                        engine::PadButton b = n.is_string() ? engine::padButtonFromName(n.get<std::string>())
                                                            : engine::PadButton::Count;
                        if (b == engine::PadButton::Count) return err = at + "unknown gamepad button", false;
                        st.buttons.push_back(b);
                    }
                } else if (key == "axes") {
                    if (!value.is_object()) return err = form, false;
                    for (const auto& [name, v] : value.items()) {
                        engine::PadAxis a = engine::padAxisFromName(name);
                        if (a == engine::PadAxis::Count)
                            return err = at + "unknown gamepad axis " + name, false;
                        // Triggers rest at 0 and go one way, so they take 0 to 1, while the
                        // remaining axes take -1 to 1.
                        const bool trigger =
                            a == engine::PadAxis::LeftTrigger || a == engine::PadAxis::RightTrigger;
                        if (!v.is_number() || v.get<double>() < (trigger ? 0.0 : -1.0) ||
                            v.get<double>() > 1.0)
                            return err = at + "gamepad axis " + name + " needs a number in " +
                                         (trigger ? "0..1" : "-1..1"),
                                   false;
                        st.axes.emplace_back(a, v.get<float>());
                    }
                } else {
                    return err = form, false;
                }
            }
            // Unlike for key, hold and touch, the time may be left out here, so it is checked just
            // when it is given.
            if (s.contains("for") &&
                !seconds(s["for"], st.duration, at + "gamepad \"for\" needs seconds", err))
                return false;
            if (s.contains("until")) {
                st.expect = s["until"];
                if (!expectation(st.expect, "until")) return false;
            }
        } else if (s.contains("clock")) {
            st.kind = Kind::Clock;
            const auto& c = s["clock"];
            // Exactly one member is allowed, so a step cannot both set and advance the clock, and
            // no order between them has to be defined.
            if (!c.is_object() || c.size() != 1)
                return err = at + "clock needs one of advance (seconds), set (a date-time) or error (a text)",
                       false;
            if (c.contains("advance")) {
                const auto& a = c["advance"];
                // Large unsigned values are caught before get<int64_t>(): 18446744073709551615
                // would convert to -1 and then pass the range test below.
                const bool whole =
                    a.is_number_integer() &&
                    !(a.is_number_unsigned() && a.get<uint64_t>() > static_cast<uint64_t>(kMaxClockAdvance));
                if (!whole || a.get<int64_t>() < -kMaxClockAdvance || a.get<int64_t>() > kMaxClockAdvance)
                    return err = at + "clock advance needs whole seconds from -" +
                                 std::to_string(kMaxClockAdvance) + " to " + std::to_string(kMaxClockAdvance),
                           false;
            } else if (c.contains("set")) {
                // The date-time is parsed here just to prove that it can be; input() parses it
                // again and dereferences the result without a test.
                if (!c["set"].is_string() || !engine::ClockService::parse(c["set"].get<std::string>()))
                    return err = at + "clock set needs a date-time like 2026-12-24T10:00:00", false;
            } else if (c.contains("error")) {
                if (!c["error"].is_string()) return err = at + "clock error needs a text", false;
            } else {
                return err = at + "clock needs one of advance, set or error", false;
            }
            // A clock step has no expectation, so `expect` carries its argument object instead,
            // and input() reads advance, set or error from there.
            st.expect = c;
        } else if (s.contains("frames")) {
            st.kind = Kind::Frames;
            if (!readFrames(s["frames"], st.frames, err)) return err = at + err, false;
        } else {
            return err = at + "unknown step", false;
        }
        // A step keeps its place from the file, but the numbering differs: loading errors count
        // from 0 ("/steps/0"), failures while playing from 1 ("script step 1").
        steps_.push_back(std::move(st));
    }
    return true;
}

// Call it after load() or parse(), since the steps decide whether a sink is added, and before the
// lines of interest are logged, since the sink receives what is logged from then on.
void ScriptRunner::attach(engine::Runtime& rt) {
    // The log is kept only for a script that looks for a line in it: keeping every line copies each.
    const bool readsLog = std::any_of(steps_.begin(), steps_.end(), [](const ScriptStep& st) {
        return st.expect.is_object() && st.expect.contains("log");
    });
    if (!readsLog) return;
    logCapture_ = std::make_shared<engine::CaptureSink>();
    rt.log().addSink(logCapture_);
}

namespace {
// A path of names from a root object, through inactive objects too.
engine::SceneObject* findPath(engine::Runtime& rt, std::string_view path) {
    std::vector<engine::SceneObject*> roots;
    rt.rootObjects(roots);
    // "Canvas/Menu/Play" splits into the root's name "Canvas" and the rest "Menu/Play", which is
    // looked up below that root. A path without a slash names the root itself.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto* r : roots) {
        // Several roots may share a name: when the rest is not found under one of them, the search
        // goes on with the next.
        if (r->name() != first) continue;
        if (rest.empty()) return r;
        if (engine::Transform* t = r->transform().find(rest)) return &t->object();
    }
    return nullptr;
}

// Where finger 0 is along a polyline at fraction t of its length.
engine::Vec2 alongPoints(const std::vector<engine::Vec2>& pts, double t) {
    // The caller must pass at least one point. A single point has no length to walk along, so it
    // is the answer at any time.
    if (pts.size() == 1 || t <= 0) return pts.front();
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
    // Turns the fraction into a distance and uses it up segment by segment. For (0,0), (30,0),
    // (30,10) the total is 40; t = 0.9 wants 36, the first segment takes 30, and the remaining 6
    // of 10 give (30,6).
    float want = static_cast<float>(std::min(t, 1.0)) * total;
    for (size_t i = 1; i < pts.size(); ++i) {
        float seg = glm::length(pts[i] - pts[i - 1]);
        // The test for a length above 0 skips repeated points, which would otherwise divide by
        // zero.
        if (want <= seg && seg > 0) return engine::lerp(pts[i - 1], pts[i], want / seg);
        want -= seg;
    }
    // Reached when the points all coincide, or when rounding leaves a little distance over after
    // the last segment.
    return pts.back();
}
}  // namespace

// The tests given must hold together, and the first that does not is described in `why`. On
// success `why` is left untouched, which the gamepad step in input() relies on to tell the two
// outcomes apart.
bool ScriptRunner::check(engine::Runtime& rt, const ScriptStep& s, std::string& why) const {
    if (s.expect.contains("focus")) {
        // The button the pad's menu focus is on, by its path.
        const std::string path = s.expect["focus"].get<std::string>();
        engine::SceneObject* want = findPath(rt, path);
        auto* ui = rt.system<engine::UiSystem>();
        engine::SceneObject* have = ui ? ui->padFocus() : nullptr;
        // A wanted object that does not exist must fail by itself: with no focus shown, both
        // pointers would be null and compare equal.
        if (!want || have != want) {
            why = "the pad's focus is " + (have ? "on '" + have->name() + "'" : std::string("not shown")) +
                  ", not on '" + path + "'";
            return false;
        }
    }
    if (s.expect.contains("object")) {
        std::string path = s.expect["object"].get<std::string>();
        engine::SceneObject* o = findPath(rt, path);
        if (!o) {
            why = "no object '" + path + "'";
            return false;
        }
        // Asks about the object together with its parents, so an object switched on below an
        // inactive parent counts as inactive.
        if (s.expect.contains("active") && o->activeInHierarchy() != s.expect["active"].get<bool>()) {
            why = "'" + path + "' is " + (o->activeInHierarchy() ? "active" : "inactive");
            return false;
        }
        if (s.expect.contains("near")) {
            // Where the object stands on the ground: its x and z, within so many metres.
            const engine::Vec3 p = o->transform().position();
            const double dx = p.x - s.expect["near"][0].get<double>(),
                         dz = p.z - s.expect["near"][1].get<double>();
            const double off = std::sqrt(dx * dx + dz * dz), within = s.expect["within"].get<double>();
            // The negated form makes a NaN distance fail instead of passing as near.
            if (!(off <= within)) {
                why = "'" + path + "' stands at [" + tenth(p.x) + ", " + tenth(p.z) + "], " + tenth(off) +
                      " m from where expected";
                return false;
            }
        }
        if (s.expect.contains("heading")) {
            // Which way the object faces on the ground: 0 is +z, 90 is +x, within so many degrees.
            const engine::Vec3 f = o->transform().forward();
            const double have = std::atan2(f.x, f.z) * 180.0 / 3.14159265358979323846;
            // The remainder takes the shorter way round the circle, whichever way the two angles
            // are written. Facing 179 with -179 expected differs by 358, which becomes -2, so 2
            // degrees off; facing -90 with 270 expected gives 0.
            const double off = std::abs(std::remainder(have - s.expect["heading"].get<double>(), 360.0));
            if (!(off <= s.expect["within"].get<double>())) {
                why = "'" + path + "' heads " + tenth(have) + " degrees";
                return false;
            }
        }
        if (s.expect.contains("color")) {
            // The colour the object is drawn in: its renderer's material, as painted.
            auto* r = o->getComponent<engine::Renderer>();
            std::string want = s.expect["color"].get<std::string>();
            if (!r || !r->sharedMaterial()) {
                why = "'" + path + "' has no Renderer";
                return false;
            }
            std::string have = colourText(r->sharedMaterial()->color);
            // The wanted colour is brought to capitals first, so a script may use small letters.
            // Both sides are whole 8-bit steps, so there is no further tolerance.
            if (have != *hexColour(want)) {
                why = "'" + path + "' is drawn in " + have + ", expected " + want;
                return false;
            }
        }
        if (s.expect.contains("text")) {
            auto* t = o->getComponent<engine::Text>();
            std::string want = s.expect["text"].get<std::string>();
            if (!t) {
                why = "'" + path + "' has no Text";
                return false;
            }
            // A text is what the player sees: a hidden object shows nothing, unless the step asks
            // about a hidden one.
            if (!s.expect.contains("active") && !o->activeInHierarchy()) {
                why = "'" + path + "' is not active in the hierarchy (it shows nothing)";
                return false;
            }
            // The whole text must match, unlike a "log" test, which looks for a part of a line.
            if (t->text != want) {
                why = "'" + path + "' shows '" + t->text + "', expected '" + want + "'";
                return false;
            }
        }
    }
    for (auto& [k, v] : s.expect.items()) {
        if (k != "scene" && k != "log") continue;
        std::string want = v.get<std::string>();
        if (k == "scene" && rt.activeScene().name != want) {
            why = "scene is '" + rt.activeScene().name + "', expected '" + want + "'";
            return false;
        }
        // Without a sink, that is when attach() added none, a log test fails rather than passing
        // unseen.
        if (k == "log" && !(logCapture_ && logCapture_->contains(want))) {
            why = "no log line containing '" + want + "'";
            return false;
        }
    }
    return true;
}

// Meant to run once a frame. The loop lets steps that end at once follow each other within that
// frame: an expect after a finished key step is tested straight away. It stops at the first step
// that needs more time.
void ScriptRunner::input(engine::Runtime& rt) {
    auto* in = rt.system<engine::Input>();
    double dt = rt.time().unscaledDelta();
    while (next_ < steps_.size() && failure_.empty()) {
        const ScriptStep& s = steps_[next_];
        // The frame that starts a step counts as time 0, and its length is not added. With frames
        // of 0.016 s, a wait of 0.05 s sees 0, 0.016, 0.032, 0.048 and 0.064, and ends on the
        // fifth.
        if (!stepStarted_) {
            stepStarted_ = true;
            elapsed_ = 0;
            if (s.kind == Kind::Key && in)
                for (KeyCode k : s.keys) in->feedKey(k, true);
            if (s.kind == Kind::Gamepad && in) {
                // The pad is plugged in by the first gamepad step and not unplugged by this
                // function, so later gamepad steps find it connected and send no second connection
                // event.
                if (!padPlugged_) in->feedPadConnected(true);
                padPlugged_ = true;
                for (engine::PadButton b : s.buttons) in->feedPadButton(b, true);
                for (const auto& [a, v] : s.axes) in->feedPadAxis(a, v);
            }
        } else {
            elapsed_ += dt;
            dt = 0;  // one frame's time counts once
        }
        bool done = true;
        if (s.kind == Kind::Click || s.kind == Kind::Hold || s.kind == Kind::Touch) {
            // False means that the step failed and the runtime was asked to quit, so nothing may
            // be advanced here.
            if (!pointerStep(rt, in, s, done)) return;
            ++stepFrames_;
            if (!done) return;
            // The release is seen later this frame: the next step starts on the next one.
            ++next_;
            stepStarted_ = false;
            stepFrames_ = 0;
            return;
        }
        switch (s.kind) {
            case Kind::Wait: {
                // The small allowance absorbs rounding in the summed frame times: ten times 0.1
                // adds up to 0.9999999999999999, and a wait of one second would otherwise last a
                // frame longer.
                done = elapsed_ + 1e-9 >= s.duration;
                if (s.expect.is_null()) break;
                std::string why;
                // The expectation is tested before the time limit is judged, so one that comes
                // true on the last frame still passes. A plain wait has left the switch already.
                if (check(rt, s, why)) {
                    done = true;
                } else if (done) {
                    failure_ = "script step " + std::to_string(next_ + 1) + " (wait until) failed after " +
                               engine::formatGeneral(s.duration) + " s: " + why;
                    rt.quit();
                    return;
                }
                break;
            }
            case Kind::Key: {
                done = elapsed_ + 1e-9 >= s.duration;
                if (!s.expect.is_null()) {
                    std::string why;
                    if (check(rt, s, why)) {
                        done = true;
                    } else if (done) {
                        // The keys are let go before the failure is reported, so a failed step
                        // does not leave them held while the game shuts down.
                        if (in)
                            for (KeyCode k : s.keys) in->feedKey(k, false);
                        failure_ = "script step " + std::to_string(next_ + 1) + " (key until) failed after " +
                                   engine::formatGeneral(s.duration) + " s: " + why;
                        rt.quit();
                        return;
                    }
                }
                // The release is fed when the step ends, whether by time or by the expectation.
                // The next step may start in this same frame, after the release.
                if (done && in)
                    for (KeyCode k : s.keys) in->feedKey(k, false);
                break;
            }
            case Kind::Gamepad: {
                done = elapsed_ + 1e-9 >= s.duration;
                std::string why;
                const bool until = !s.expect.is_null();
                // When the expectation holds, `why` stays empty; when it does not, check() has
                // filled it. That is how the test after the release tells a success from running
                // out of time.
                if (until && check(rt, s, why)) done = true;
                if (done && in) {
                    // Letting go means buttons up and axes back to 0, and it comes before the
                    // failure test so that it happens in both outcomes.
                    for (engine::PadButton b : s.buttons) in->feedPadButton(b, false);
                    for (const auto& [a, v] : s.axes) in->feedPadAxis(a, 0.0f);
                }
                if (done && until && !why.empty()) {
                    failure_ = "script step " + std::to_string(next_ + 1) + " (gamepad until) failed after " +
                               engine::formatGeneral(s.duration) + " s: " + why;
                    rt.quit();
                    return;
                }
                break;
            }
            case Kind::App:
                // The recorder learns of input through inputFed(), but of pause and focus through
                // its own methods, so a script step that changes them has to tell it here.
                if (recorder_ && (s.text == "pause" || s.text == "resume"))
                    recorder_->paused(s.text == "pause");
                if (recorder_ && (s.text == "focus" || s.text == "unfocus"))
                    recorder_->focused(s.text == "focus");
                if (s.text == "pause") rt.notifyPause(true);
                if (s.text == "resume") rt.notifyPause(false);
                if (s.text == "focus") rt.notifyFocus(true);
                if (s.text == "unfocus") rt.notifyFocus(false);
                if (s.text == "quit") {
                    rt.quit();              // the program sends the quit notification as it stops
                    next_ = steps_.size();  // a quit ends the script; later steps never run
                    stepStarted_ = false;
                    return;
                }
                break;
            case Kind::Clock: {
                auto* clock = rt.system<engine::ClockService>();
                if (!clock) {
                    failure_ =
                        "script step " + std::to_string(next_ + 1) + " (clock) failed: no clock service";
                    rt.quit();
                    return;
                }
                if (s.expect.contains("advance")) clock->advance(s.expect["advance"].get<int64_t>());
                // Safe to dereference because parse() refused date-times that
                // ClockService::parse() could not read.
                if (s.expect.contains("set"))
                    clock->setFixed(*engine::ClockService::parse(s.expect["set"].get<std::string>()));
                if (s.expect.contains("error")) clock->setError(s.expect["error"].get<std::string>());
                break;
            }
            case Kind::Frames:
                // Fed by feedRecordedFrame before each frame; the step ends on the frame that played its
                // last one, and the next step starts on the frame after.
                if (!fedThisFrame_ && framesFed_ < s.frames.size()) return;
                // For two frames: the first feed makes framesFed_ 1, so the step returns and
                // waits; the second makes it 2, so the step ends. An empty list has nothing to
                // feed and ends here on its first call.
                fedThisFrame_ = false;
                if (framesFed_ < s.frames.size()) return;
                // The count starts over because a later frames step uses the same member.
                framesFed_ = 0;
                ++next_;
                stepStarted_ = false;
                return;
            case Kind::Expect: {
                std::string why;
                if (!check(rt, s, why)) {
                    // An expect step is judged once, on the frame it is reached. To allow time for
                    // something to happen, a script uses a wait with "until".
                    failure_ = "script step " + std::to_string(next_ + 1) + " (expect) failed: " + why;
                    rt.quit();
                    return;
                }
                break;
            }
            default:
                break;
        }
        if (!done) return;
        ++next_;
        stepStarted_ = false;
    }
}

// To be called before input() in the same frame. True means a recorded frame was fed and `dt`
// replaced by its length; false leaves `dt` as the caller set it, as for steps of other kinds or
// after a failure.
bool ScriptRunner::feedRecordedFrame(engine::Runtime& rt, double& dt) {
    if (next_ >= steps_.size() || !failure_.empty()) return false;
    const ScriptStep& s = steps_[next_];
    if (s.kind != Kind::Frames || framesFed_ >= s.frames.size()) return false;
    // A step that is still to start begins with this frame, as it would in input().
    const RecordedFrame& f = s.frames[framesFed_++];
    auto* in = rt.system<engine::Input>();
    // The events go out in their recorded order, so a resize listed before a touch reaches the
    // renderer before the touch reaches Input.
    for (const RecordedEvent& e : f.events) {
        switch (e.kind) {
            case RecordedEvent::Kind::Input:
                if (in) in->feed(e.input);
                break;
            case RecordedEvent::Kind::Pause:
                rt.notifyPause(e.on);
                break;
            case RecordedEvent::Kind::Focus:
                rt.notifyFocus(e.on);
                break;
            case RecordedEvent::Kind::Size:
                if (auto* r = rt.system<engine::RenderSystem>()) r->setScreenSize(e.width, e.height);
                break;
        }
    }
    // Tells input() that this frame was played, so that it can decide whether the step has ended.
    fedThisFrame_ = true;
    dt = f.dt;
    return true;
}

// False means that the step has failed; `done` separately tells whether the pointer was lifted on
// this call. stepFrames_ must be 0 on a step's first call, which input() sees to by resetting it
// when a pointer step ends.
bool ScriptRunner::pointerStep(engine::Runtime& rt, engine::Input* in, const ScriptStep& s, bool& done) {
    done = false;
    if (s.kind == Kind::Touch) {
        // Every finger goes down on the first frame, follows its points, and all lift together.
        bool over = stepFrames_ > 0 && elapsed_ + 1e-9 >= s.duration;
        // The fraction of the path covered: 0.25 s into 0.5 s gives 0.5. A touch of 0 seconds
        // jumps to 1 instead of dividing by zero, going down at the first point and lifting at the
        // last one frame later.
        double t = stepFrames_ == 0 ? 0.0 : (s.duration > 0 ? elapsed_ / s.duration : 1.0);
        for (size_t f = 0; f < s.fingers.size(); ++f) {
            engine::Vec2 at = alongPoints(s.fingers[f], t);
            if (f == 0) pointerAt_ = at;
            // On the last call the position is still given along with the release. The fraction
            // may be above 1 by then, but alongPoints() caps it, so the finger lifts at its last
            // point.
            if (in) in->feedTouch(static_cast<int>(f), at, !over);
        }
        done = over;
        return true;
    }
    if (stepFrames_ == 0) {
        engine::SceneObject* o = rt.find(s.text);
        // The position is worked out once, on the first frame, and kept in pointerAt_. An object
        // that cannot be found and one whose screen centre cannot be had fail with the same
        // message.
        if (!o || !engine::ui::screenCenterOf(*o, pointerAt_)) {
            failure_ = "script step " + std::to_string(next_ + 1) + " (" +
                       (s.kind == Kind::Click ? "click" : "hold") + ") failed: no active UI object '" +
                       s.text + "'";
            rt.quit();
            return false;
        }
        if (in) in->feedTouch(0, pointerAt_, true);
        return true;
    }
    // A click lifts on the next frame; hold after its time.
    bool over = s.kind == Kind::Click || elapsed_ + 1e-9 >= s.duration;
    // Uses the stored position, so the release lands where the press did even if the object has
    // moved or gone since. A click is over on its second call, whatever the length of the frame.
    if (in) in->feedTouch(0, pointerAt_, !over);
    done = over;
    return true;
}

}  // namespace app

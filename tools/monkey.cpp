/*
 * Writes random input scripts and judges finished runs from what they left behind. randomSteps
 * draws weighted rows from one table of event kinds, and each row builds a JSON step through a
 * Draw that shares the caller's random generator. readSaves takes the coin balances from the two
 * save files. judge then sets a run's exit status, output and trace against the balances before it
 * and the saves after it, and returns one line of text for each problem, so an empty list means no
 * check failed. Both judge and worstFrames follow the trace in order, carrying the current scene
 * from one event to the next, so events must stay in the order they happened.
 */
#include "tools/monkey.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/input/input.hpp"
#include "engine/platform/key_value_store.hpp"
#include "state/data_base.hpp"

namespace monkey {

namespace fs = std::filesystem;
using nlohmann::json;

// judge excuses an error only when the last loaded scene equals the row's first field and the
// message contains its second. The same message in another scene is still reported.
const std::vector<ExpectedError>& expectedErrors() {
    static const std::vector<ExpectedError> errors = {
        {"DestructionShowcase", "no References to count the break",
         "the showcase breaks its wall with no level running, so there is no task to count the break into"},
        {"WorkShowcase", "no UIInputControls to show the task bar",
         "the work showcase runs a level's floor work with no level HUD to show its task bar"},
        {"WorkShowcase", "Dozer: no animation layer 0 for the arm",
         "the work showcase's dozer stands without the arm animation a level's dozer is given"},
        {"AdsTest", "no scene GamePlay to load",
         "the ads test screen's button names a scene this build does not carry, and says so"},
        {"AdsTest", "scenes/GamePlay.json: /: no such scene 'GamePlay'", "the same button, from the loader"},
    };
    return errors;
}

namespace {

// Holds the generator by reference, so each draw advances the caller's sequence and a Draw must
// not outlive it. w and h must be at least 1, or the range 0 to w - 1 in point is not valid for
// the distribution.
struct Draw {
    std::mt19937_64& rng;
    int w, h;
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    // Both ends can be drawn, unlike real, which leaves out hi.
    int whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // Seconds rounded to a frame's worth of milliseconds, so the script reads as it plays.
    double seconds(double lo, double hi) { return std::round(real(lo, hi) * 1000) / 1000; }
    json point() { return json::array({whole(0, w - 1), whole(0, h - 1)}); }
    // Moves each axis on its own by up to reach pixels, so the result lies in a square around p,
    // not a circle, then clamps it to the screen. With w 800, x 750 and an offset of 120, 870
    // becomes 799.
    json pointNear(const json& p, double reach) {
        return json::array(
            {std::clamp(p[0].get<int>() + whole(-static_cast<int>(reach), static_cast<int>(reach)), 0, w - 1),
             std::clamp(p[1].get<int>() + whole(-static_cast<int>(reach), static_cast<int>(reach)), 0,
                        h - 1)});
    }
};

// The keys a player of this game presses, and a few a player presses by mistake.
const char* const kKeys[] = {"W",      "A",       "S",         "D",         "Q",          "E",
                             "R",      "F",       "C",         "Space",     "Escape",     "Return",
                             "Tab",    "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift",
                             "Alpha1", "Alpha2",  "P"};

// One kind of event: its name, how often it is drawn against the others, and the step it makes.
struct EventKind {
    const char* name;
    // Relative to the sum of the table, not a percentage: the weights add up to 110, so a tap
    // comes up 24 times in 110.
    int weight;
    // A plain function pointer, so a row's lambda cannot capture anything and gets its randomness
    // and screen size from the Draw.
    json (*make)(Draw&);
};

// The table of event kinds; a new input is one more row.
const EventKind kKinds[] = {
    {"tap", 24,
     [](Draw& d) {
         return json{{"touch", json::array({d.point()})}, {"for", d.seconds(0.016, 0.1)}};
     }},
    {"hold", 8,
     [](Draw& d) {
         return json{{"touch", json::array({d.point()})}, {"for", d.seconds(0.3, 1.5)}};
     }},
    {"drag", 10,
     [](Draw& d) {
         json pts = json::array({d.point()});
         // Each new point is drawn near the one before it, so the path wanders in steps of at most
         // 200 pixels an axis and has two to five points.
         for (int i = d.whole(1, 4); i > 0; --i) pts.push_back(d.pointNear(pts.back(), 200));
         return json{{"touch", pts}, {"for", d.seconds(0.2, 1.0)}};
     }},
    {"swipe", 8,
     [](Draw& d) {
         // The two ends are drawn independently, so a swipe can cross the whole screen in as
         // little as 0.05 seconds.
         return json{{"touch", json::array({d.point(), d.point()})}, {"for", d.seconds(0.05, 0.2)}};
     }},
    {"pinch", 6,
     [](Draw& d) {
         // Two fingers either side of a centre, moving together or apart.
         const json c = d.point();
         // The fingers sit opposite each other, so half a turn of angles covers every tilt. The
         // pinch closes when from is larger than to and opens when it is smaller.
         const double from = d.real(20, 300), to = d.real(20, 300), a = d.real(0, 3.14159);
         // side is 1 or -1 and picks the finger. With the centre at x 400, a radius of 100 and
         // angle 0, the two stand at 500 and 300. Clamping can bring a finger nearer to the centre
         // at a screen edge.
         auto at = [&](double r, double side) {
             return json::array(
                 {std::clamp(static_cast<int>(c[0].get<int>() + side * r * std::cos(a)), 0, d.w - 1),
                  std::clamp(static_cast<int>(c[1].get<int>() + side * r * std::sin(a)), 0, d.h - 1)});
         };
         return json{{"fingers", json::array({json::array({at(from, 1), at(to, 1)}),
                                              json::array({at(from, -1), at(to, -1)})})},
                     {"for", d.seconds(0.1, 0.6)}};
     }},
    {"fingers", 6,
     [](Draw& d) {
         // Three to five fingers down at once, each still or sliding a little.
         json fingers = json::array();
         for (int i = d.whole(3, 5); i > 0; --i) {
             json pts = json::array({d.point()});
             // About half the fingers get a second point and slide; a path of one point stays
             // still.
             if (d.whole(0, 1)) pts.push_back(d.pointNear(pts.back(), 80));
             fingers.push_back(pts);
         }
         return json{{"fingers", fingers}, {"for", d.seconds(0.05, 0.8)}};
     }},
    {"key", 22,
     [](Draw& d) {
         constexpr int n = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
         json keys = json::array({kKeys[d.whole(0, n - 1)]});
         // One time in four a second key is held along with the first. It may be the same key, as
         // repeats are not filtered out.
         if (d.whole(0, 3) == 0) keys.push_back(kKeys[d.whole(0, n - 1)]);
         // One press in five may last up to 2 seconds; the others end within 0.2.
         return json{{"key", keys}, {"for", d.seconds(0.016, d.whole(0, 4) == 0 ? 2.0 : 0.2)}};
     }},
    {"gamepad", 10,
     [](Draw& d) {
         // A pad: a button or two and a stick or trigger held, then let go (the first one plugs the pad in).
         static const char* const sticks[] = {"LeftX", "LeftY", "RightX", "RightY"};
         // The cast below turns 0 to Count - 1 into buttons, so Count must stay last in an enum
         // numbered from 0 without gaps.
         constexpr int nb = static_cast<int>(engine::PadButton::Count);
         json pressed = json::array();
         for (int i = d.whole(0, 2); i > 0; --i)
             pressed.push_back(engine::padButtonName(static_cast<engine::PadButton>(d.whole(0, nb - 1))));
         json axes = json::object();
         // Drawing the same axis twice overwrites its first value, so two draws can leave one
         // axis. Sticks run from -1 to 1, while the triggers below run from 0 to 1.
         for (int i = d.whole(0, 2); i > 0; --i) axes[sticks[d.whole(0, 3)]] = d.real(-1, 1);
         if (d.whole(0, 2) == 0) axes[d.whole(0, 1) ? "LeftTrigger" : "RightTrigger"] = d.real(0, 1);
         return json{{"gamepad", {{"buttons", pressed}, {"axes", axes}}}, {"for", d.seconds(0.016, 1.0)}};
     }},
    {"pause", 2,
     [](Draw&) {
         // Pause, resume, unfocus and focus are drawn with no memory of each other, so a script
         // can resume without a pause or pause twice in a row.
         return json{{"app", "pause"}};
     }},
    {"resume", 2,
     [](Draw&) {
         return json{{"app", "resume"}};
     }},
    {"unfocus", 2,
     [](Draw&) {
         return json{{"app", "unfocus"}};
     }},
    {"focus", 2,
     [](Draw&) {
         return json{{"app", "focus"}};
     }},
    {"wait", 8,
     [](Draw& d) {
         return json{{"wait", d.seconds(0.016, 0.5)}};
     }},
};

}  // namespace

// These names, in table order, are the keys randomSteps counts under, so a caller can tell which
// kinds were never drawn.
std::vector<std::string> eventKinds() {
    std::vector<std::string> names;
    for (const EventKind& k : kKinds) names.emplace_back(k.name);
    return names;
}

// The steps depend on the generator's state, count, w and h, and also on the table: changing a
// row, a weight or the order of draws changes what a given seed produces. events may be null; its
// counts are added to, not reset, so one map can gather several calls.
json randomSteps(std::mt19937_64& rng, int count, int w, int h, std::map<std::string, long>* events) {
    Draw d{rng, w, h};
    int total = 0;
    for (const EventKind& k : kKinds) total += k.weight;
    json steps = json::array();
    for (int i = 0; i < count; ++i) {
        // Walks the table taking off each weight until the roll falls inside a row. A roll of 30
        // passes tap (24), leaving 6, which is below hold's 8, so hold is picked. The roll is
        // below the total, so some row always matches.
        int roll = d.whole(0, total - 1);
        const EventKind* kind = &kKinds[0];
        for (const EventKind& k : kKinds) {
            if (roll < k.weight) {
                kind = &k;
                break;
            }
            roll -= k.weight;
        }
        steps.push_back(kind->make(d));
        if (events) ++(*events)[kind->name];
    }
    return steps;
}

namespace {

// An empty file gives an empty string and only one that cannot be opened gives nullopt, so
// readSaves hands an empty record to the parser instead of taking it as missing.
std::optional<std::string> readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// A balance that could not be read is left out of coins instead of being set to zero, because
// judge treats a missing balance and a wrong one differently.
Saves readSaves(const fs::path& dataDir) {
    Saves s;
    // The settings record: DataBase, or while it is missing (a kill between the move-aside and the rename)
    // its last good copy, which the next launch puts back.
    const auto record = readText(dataDir / "DataBase");
    const auto lastGood = readText(dataDir / "DataBase.lastgood");
    // The last good copy is read only when DataBase is missing. A record that is there but does
    // not parse is a problem even if the copy is fine.
    if (record || lastGood) {
        DataBase::Data d;
        std::string why;
        const bool fromRecord = record.has_value();
        if (DataBase::fromJson(fromRecord ? *record : *lastGood, d, &why))
            s.coins["Coins"] = d.Coins;
        else
            s.problems.push_back(std::string(fromRecord ? "DataBase" : "DataBase.lastgood") +
                                 " does not parse: " + why);
    }
    if (const auto profile = readText(dataDir / "profile.kvs")) {
        std::vector<engine::KeyValueStore::Entry> entries;
        const size_t skipped = engine::KeyValueStore::parse(*profile, entries);
        // Bad entries are reported, but the ones that did parse are still searched for the
        // balance.
        if (skipped)
            s.problems.push_back("profile.kvs has " + std::to_string(skipped) + " entries that do not parse");
        for (const auto& e : entries)
            if (e.key == "totalCoins" && e.type == engine::KeyValueStore::Type::Int)
                s.coins["totalCoins"] = e.i;
    }
    return s;
}

namespace {

const char* const kSanitizerMarks[] = {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                                       "runtime error:", "ThreadSanitizer"};

// Gives the whole line around the first match, or an empty string when there is none, which judge
// takes as no report. A match on the first or last line has no newline on that side, hence the two
// npos cases.
std::string firstLineWith(const std::string& text, const std::string& mark) {
    size_t at = text.find(mark);
    if (at == std::string::npos) return "";
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = text.find('\n', at);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The file that holds each balance.
const char* fileOf(const std::string& balance) { return balance == "Coins" ? "DataBase" : "profile.kvs"; }

// A balance before anything is read from disk: a fresh record's and a fresh profile's.
int freshBalance(const std::string& balance) { return balance == "Coins" ? DataBase::Data{}.Coins : 250; }

}  // namespace

// before holds the balances on disk when the run began; one that is missing there counts as fresh.
std::vector<std::string> judge(const RunResult& r, const Balances& before, const Saves& after) {
    std::vector<std::string> problems;
    // A kill is excused only if it was asked for, came as signal 9 and the output shows a write
    // step. Any other signal is reported below.
    const bool selfKilled =
        r.killAsked && r.status == -9 && r.output.find("write step ") != std::string::npos;
    if (r.status != 0 && !selfKilled) {
        std::string last = r.output.substr(r.output.size() > 400 ? r.output.size() - 400 : 0);
        problems.push_back((r.status < 0 ? "killed by signal " + std::to_string(-r.status)
                                         : "exit status " + std::to_string(r.status)) +
                           ": ..." + last);
    }
    for (const char* mark : kSanitizerMarks)
        if (std::string line = firstLineWith(r.output, mark); !line.empty())
            problems.push_back("sanitizer report: " + line);
    // Empty until the first scene loads, so an error during start-up matches no expected row and
    // is reported.
    std::string scene;
    for (const json& e : r.trace) {
        if (e.value("event", "") == "scene_loaded") scene = e.value("name", "");
        if (e.value("event", "") != "log" || e.value("level", "") != "error") continue;
        const std::string text = e.value("text", "");
        const bool expected =
            std::any_of(expectedErrors().begin(), expectedErrors().end(), [&](const ExpectedError& x) {
                return scene == x.scene && text.find(x.text) != std::string::npos;
            });
        if (!expected)
            problems.push_back("log error at frame " + std::to_string(e.value("frame", -1)) + ": " + text);
    }
    for (const std::string& p : after.problems) problems.push_back(p);

    for (const std::string balance : {"Coins", "totalCoins"}) {
        const std::string file = fileOf(balance);
        // The game starts from a fresh balance, and its load from disk shows as a change from that.
        const int fresh = freshBalance(balance);
        auto was = before.find(balance);
        const int start = was != before.end() ? was->second : fresh;
        std::optional<int> now = start;
        // With nothing but a fresh balance to load, no load change is due, so the first change is
        // checked like any other.
        bool loaded = start == fresh;
        // The balance each save of its file holds (a save is asked for after the change it keeps), and
        // the last save of that file known to be on disk.
        std::map<long, std::optional<int>> saveHolds;
        long lastSaved = -1;
        long lastButtonFrame = -1;
        for (const json& e : r.trace) {
            const std::string ev = e.value("event", "");
            const long frame = e.value("frame", -1L);
            if (ev == "button_clicked") lastButtonFrame = frame;
            if (ev == "coins_changed" && e.value("balance", "") == balance) {
                const int o = e.value("old", 0), n = e.value("new", 0);
                // With a fresh balance of 250 and 900 on disk, a first change from 250 to 900 is
                // the load and is skipped. Without this it would look like a jump from 900 to 250.
                if (!loaded && o == fresh && n == start) {
                    loaded = true;
                    continue;
                }
                loaded = true;
                // Each change must start where the last one ended. now then takes the new value,
                // so one gap is reported once and not again at every later change.
                if (now && *now != o)
                    problems.push_back(balance + " went from " + std::to_string(*now) + " to " +
                                       std::to_string(o) + " with no coins_changed (frame " +
                                       std::to_string(frame) + ")");
                // A balance may only fall in the same frame as a button click that comes earlier
                // in the trace.
                if (n < o && lastButtonFrame != frame)
                    problems.push_back(balance + " went down from " + std::to_string(o) + " to " +
                                       std::to_string(n) + " with no purchase (frame " +
                                       std::to_string(frame) + ")");
                now = n;
            }
            if (ev == "save_queued" && e.value("file", "") == file) saveHolds[e.value("save", -1L)] = now;
            if (ev == "file_saved" && e.value("file", "") == file)
                lastSaved = std::max(lastSaved, e.value("save", -1L));
        }
        auto disk = after.coins.find(balance);
        if (disk == after.coins.end()) {
            // Missing only while nothing of it was ever saved.
            if (lastSaved >= 0)
                problems.push_back(file + " is gone, though save " + std::to_string(lastSaved) +
                                   " of it was written");
            continue;
        }
        // What may be on disk: the balance of the last save written, or of one asked for after it (the
        // writer may have it on disk without having said so when the kill came). With none written in
        // this run, also what was there before.
        std::set<int> allowed;
        // If the run began with 100, save 3 holds 120 and save 4 holds 150, and only save 3 is
        // known to be written, the disk may hold 120 or 150 but no longer 100. This relies on save
        // numbers growing over time.
        if (lastSaved < 0) allowed.insert(start);
        for (auto& [save, holds] : saveHolds)
            if (save >= lastSaved && holds) allowed.insert(*holds);
        // Without an excused kill there is no doubt about pending writes, so only the final
        // balance is accepted.
        if (!selfKilled && now) allowed = {*now};
        if (!allowed.empty() && !allowed.count(disk->second)) {
            std::string list;
            for (int v : allowed) list += (list.empty() ? "" : ", ") + std::to_string(v);
            problems.push_back(file + " holds " + balance + " " + std::to_string(disk->second) + ", not " +
                               list);
        }
    }
    return problems;
}

// Adds to worst without clearing it, so one map can gather several traces. Frames before the first
// scene go under "(boot)", and a scene with no frame_stats gets no entry.
void worstFrames(const botrun::Trace& trace, std::map<std::string, SceneFrames>& worst) {
    std::string scene = "(boot)";
    for (const json& e : trace) {
        const std::string ev = e.value("event", "");
        if (ev == "scene_loaded") scene = e.value("name", "?");
        if (ev != "frame_stats") continue;
        SceneFrames& s = worst[scene];
        s.worstMs = std::max(s.worstMs, e.value("frame_ms", 0.0));
        ++s.frames;
    }
}

}  // namespace monkey

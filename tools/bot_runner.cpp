/*
 * Runs the game as a child process on a bot's script, reads back the trace it wrote and turns that
 * into a result row with a list of problems. `play` seeds the data folder, waits for the process
 * to end and only then loads the trace; `judge` works on that result alone and starts nothing.
 * Events are handled as indices into the trace, so a larger index means a later event. Problems
 * are gathered rather than thrown, so one run can report several.
 */
#include "tools/bot_runner.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include <sys/wait.h>

namespace botrun {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened gives an empty trace, which `judge` then reports as zero starts and
// zero finishes.
Trace readTrace(const std::string& path) {
    Trace ev;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a bad line comes back as a discarded value instead of ending
        // the read.
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded()) ev.push_back(std::move(j));
    }
    return ev;
}

std::vector<size_t> eventsNamed(const Trace& ev, const char* name) {
    std::vector<size_t> at;
    for (size_t i = 0; i < ev.size(); ++i)
        if (ev[i].value("event", "") == name) at.push_back(i);
    return at;
}

bool savedAtOnce(const Trace& ev, size_t i, const std::string& file) {
    if (i >= ev.size()) return false;
    long save = -1;
    // The search ends with the frame or at the first matching save. A second coin change before
    // that save fails the check, since the save could then not be tied to the change at `i` alone.
    for (size_t k = i + 1; k < ev.size() && ev[k]["frame"] == ev[i]["frame"] && save < 0; ++k) {
        if (ev[k]["event"] == "coins_changed") return false;
        if (ev[k]["event"] == "save_queued" && ev[k]["file"] == file) save = ev[k]["save"].get<long>();
    }
    if (save < 0) return false;
    // The write may finish many frames later, so the rest of the trace is searched. If save 7 was
    // queued, a file_saved with 7 or 8 counts and one with 6 does not.
    for (size_t k = i + 1; k < ev.size(); ++k)
        if (ev[k]["event"] == "file_saved" && ev[k]["file"] == file && ev[k]["save"].get<long>() >= save)
            return true;
    return false;
}

std::vector<std::string> levelBots(const fs::path& botDir) {
    std::vector<std::string> bots;
    // Only .json names that begin with "level" count, so a level00.data seed folder is passed
    // over. Directory order is unspecified, which is why the names are sorted afterwards.
    for (auto& e : fs::directory_iterator(botDir))
        if (e.path().extension() == ".json" && e.path().filename().string().rfind("level", 0) == 0)
            bots.push_back(e.path().stem().string());
    std::sort(bots.begin(), bots.end());
    return bots;
}

const std::vector<MissionBot>& missionBots() {
    // Mission 1 is beside the start bay; the others are reached by the roads, with turns and reversing.
    static const std::vector<MissionBot> bots = {{"openworld_delivery", 1}, {"openworld_bricks", 2},
                                                 {"openworld_metel", 3},    {"openworld_water", 4},
                                                 {"openworld_oil", 5},      {"openworld_sand", 6}};
    return bots;
}

namespace {

// The most draw calls a frame of a level or mission may take, at the quality a fresh player starts with.
constexpr int kMaxDrawCalls = 100;

// A path as one word for the shell.
std::string quoted(const std::string& s) {
    // Nothing is special to the shell inside single quotes except the closing quote, so a quote in
    // the text closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Takes a copy because it sorts. The nearest rank is picked without interpolation: with 4 values
// and p 0.5, 0.5 * 3 + 0.5 is 2, the third smallest.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// Trailing newlines are skipped first, so "a\nb\n" gives "b" and not an empty line.
std::string lastLine(const std::string& s) {
    size_t end = s.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    size_t start = s.rfind('\n', end);
    return s.substr(start == std::string::npos ? 0 : start + 1,
                    end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

Play play(const fs::path& binDir, const fs::path& botDir, const std::string& name, const std::string& dataDir,
          const Screen& screen) {
    Play p;
    const fs::path seed = botDir / (name + ".data");
    // A bot without a seed folder plays over `dataDir` as it stands. Files of the same name
    // already there are replaced.
    if (fs::is_directory(seed))
        for (const auto& f : fs::directory_iterator(seed))
            fs::copy_file(f.path(), fs::path(dataDir) / f.path().filename(),
                          fs::copy_options::overwrite_existing);
    const std::string trace = dataDir + "/trace.jsonl";
    const std::string shown =
        screen.size.empty() ? " --headless" : " --window " + quoted(screen.size) + " --max-fps 0";
    // The launcher is left unquoted because it is a command line of its own, while paths and the
    // window size are quoted as single words. Error output is merged into the pipe so that `judge`
    // can quote the last line of a failed run.
    const std::string cmd =
        (screen.size.empty() ? "" : screen.launcher + " ") + quoted((binDir / "groundworks").string()) +
        shown + " --fixed-dt 0.0166667 --seed 1 --stats --data-dir " + quoted(dataDir) + " --trace " +
        quoted(trace) + " --script " + quoted((botDir / (name + ".json")).string()) + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) {
        p.output = "could not start the game";
        return p;
    }
    std::array<char, 4096> buf;
    // The pipe is emptied until the game closes it. Calling pclose with output still unread could
    // leave the game blocked on a full pipe or cut off while writing.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) p.output.append(buf.data(), n);
    // pclose waits for the process to end, so the trace is read only after the game has stopped
    // writing it. An end other than a normal exit becomes -1, which `judge` treats like any other
    // non-zero status.
    const int st = pclose(pipe);
    p.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    p.trace = readTrace(trace);
    return p;
}

Row judge(const std::string& name, const Play& p) {
    Row r;
    r.run = name;
    const Trace& ev = p.trace;
    auto problem = [&](std::string what) { r.problems.push_back(std::move(what)); };
    if (p.status != 0) problem("exit status " + std::to_string(p.status) + ": " + lastLine(p.output));

    // The bot's name alone decides whether mission or level events are expected. A name that is
    // not in the mission table is judged as a level.
    const auto mission = std::find_if(missionBots().begin(), missionBots().end(),
                                      [&](const MissionBot& m) { return name == m.bot; });
    const bool isMission = mission != missionBots().end();
    const char* startName = isMission ? "mission_started" : "level_started";
    const char* doneName = isMission ? "mission_completed" : "level_completed";
    const char* failName = isMission ? "mission_failed" : "level_failed";
    const auto started = eventsNamed(ev, startName), done = eventsNamed(ev, doneName),
               failed = eventsNamed(ev, failName), levels = eventsNamed(ev, "level_started");
    if (started.size() != 1)
        problem(std::string(startName) + " " + std::to_string(started.size()) + " times, not once");
    if (done.size() != 1)
        problem(std::string(doneName) + " " + std::to_string(done.size()) + " times, not once");
    if (!failed.empty()) problem(std::string(failName) + " " + std::to_string(failed.size()) + " times");
    if (!levels.empty()) {
        r.machine = ev[levels[0]].value("machine", "");
        r.difficulty = ev[levels[0]].value("difficulty", "");
    }
    // The checks below index the single start and the single finish, so without exactly one of
    // each the row is returned with what is known so far.
    if (started.size() != 1 || done.size() != 1) return r;

    const json& start = ev[started[0]];
    const json& end = ev[done[0]];
    if (isMission) {
        r.what = "mission " + std::to_string(start.value("id", 0)) + " (" + start.value("type", "") + ")";
        if (start.value("id", 0) != mission->mission)
            problem("started mission " + std::to_string(start.value("id", 0)) + ", not " +
                    std::to_string(mission->mission));
        r.tasks = 1;
    } else {
        r.what = "level " + std::to_string(start.value("level", -1));
        const auto counted = eventsNamed(ev, "task_counted");
        r.tasks = static_cast<int>(counted.size());
        // The total in the last count must equal the number of counts. Three events whose last
        // total is 4 give "counted 3 tasks of 4", and a missing total reads as -1 and fails too.
        if (counted.empty() || ev[counted.back()].value("total", -1) != r.tasks)
            problem("counted " + std::to_string(r.tasks) + " tasks of " +
                    (counted.empty() ? std::string("none")
                                     : std::to_string(ev[counted.back()].value("total", -1))));
    }
    r.timeLimit = end.value("time_limit", 0.0);
    r.timeLeft = end.value("time_left", 0.0);
    if (!(r.timeLimit > 0)) problem("no time limit");
    // Without a limit the share is 0, so such a play is also reported as too tight. With 25 of 100
    // seconds left it is 0.25, reported as 25 %; the figure in the message is cut to a whole
    // number, so 29.9 shows as 29.
    const double share = r.timeLimit > 0 ? r.timeLeft / r.timeLimit : 0;
    if (share < 0.30)
        problem("finished with " + std::to_string(static_cast<int>(share * 100)) +
                " % left: the limit is too tight");
    if (share > 0.60)
        problem("finished with " + std::to_string(static_cast<int>(share * 100)) +
                " % left: the limit is too generous");

    // The reward: one coin change after the finish, saved at once to the file that holds that balance.
    std::vector<size_t> paid;
    // Coins gained during the play are ignored; only changes that come after the finish event
    // count as the reward.
    for (size_t i : eventsNamed(ev, "coins_changed"))
        if (i > done[0]) paid.push_back(i);
    if (paid.size() != 1) {
        problem("the balance changed " + std::to_string(paid.size()) + " times after the finish, not once");
    } else {
        r.coins = ev[paid[0]].value("new", 0) - ev[paid[0]].value("old", 0);
        const std::string file = isMission ? "profile.kvs" : "DataBase";
        if (r.coins <= 0) problem("the reward paid " + std::to_string(r.coins) + " coins");
        if (!savedAtOnce(ev, paid[0], file)) problem("the reward was not saved to " + file + " at once");
    }

    // The frames of the play itself, from its start to its finish.
    std::vector<double> ms;
    for (size_t i : eventsNamed(ev, "frame_stats")) {
        // Frames from menus and loading before the start, and those after the finish, would
        // distort the timings and the draw call peak.
        if (i < started[0] || i > done[0]) continue;
        ms.push_back(ev[i].value("frame_ms", 0.0));
        r.drawCalls = std::max(r.drawCalls, ev[i].value("draw_calls", 0));
    }
    r.frames = static_cast<long>(ms.size());
    r.medianMs = percentile(ms, 0.5);
    // On an empty list max_element returns the end, which must not be read, so the worst time
    // stays 0 and the missing stats are reported as a problem instead.
    r.worstMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    if (ms.empty()) problem("no frame_stats in the trace");
    if (r.drawCalls > kMaxDrawCalls)
        problem(std::to_string(r.drawCalls) + " draw calls in a frame, over the budget of " +
                std::to_string(kMaxDrawCalls));
    return r;
}

}  // namespace botrun

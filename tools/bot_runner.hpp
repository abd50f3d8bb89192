#pragma once
// The bots under assets/scripts/bots, and the one way they are played: from a fresh copy of the bot's seed
// folder, headless, at a fixed step and seed 1, through the menus a player uses. The suite's bot tests and
// tools/play-all both play them through here, and both judge a play by `judge`.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace botrun {

using Trace = std::vector<nlohmann::json>;

// The events of a trace file, one JSON object a line; a line that does not parse (cut by a kill) is left out.
Trace readTrace(const std::string& path);

// Indices of the events called `name`, in order.
std::vector<size_t> eventsNamed(const Trace& ev, const char* name);

// Whether the event at `i` (a coin change, say) was saved to `file` at once: the save was asked for in the
// same frame before any other coin change (save_queued), and a later file_saved of that file holds it (its
// save number is that one's or a newer one's, which the writer may have written in its place).
bool savedAtOnce(const Trace& ev, size_t i, const std::string& file);

// The challenge-level bots by name (level00, level02_hard ...), sorted.
std::vector<std::string> levelBots(const std::filesystem::path& botDir);

// The open-world bots that deliver a mission, one for each kind of cargo, each from its own pad.
struct MissionBot {
    const char* bot;
    int mission;  // the pad's mission id
};
const std::vector<MissionBot>& missionBots();

struct Play {
    int status = -1;     // the game's exit status
    std::string output;  // what it printed
    Trace trace;
};

// Where a play is shown: headless by default; else in a window of `size` ("640x360"), the game started
// through `launcher` (a command line it is appended to: an X server for it, say). Frames stay the fixed
// step either way, and the frame rate is not capped.
struct Screen {
    std::string size;
    std::string launcher;
};

// Plays bot `name` over `dataDir` (an empty folder, seeded here from the bot's .data folder), with the
// stats on so each frame's cost is in the trace.
Play play(const std::filesystem::path& binDir, const std::filesystem::path& botDir, const std::string& name,
          const std::string& dataDir, const Screen& screen = {});

// One row of the table: what a finished level or mission shows.
struct Row {
    std::string run;         // the bot
    std::string what;        // "level 5" or "mission 3 (metel)"
    std::string machine;     // the driven machine
    std::string difficulty;  // Easy or Hard (missions: the profile's, which does not change them)
    int tasks = 0;           // tasks counted (a mission is one)
    double timeLimit = 0, timeLeft = 0;
    int coins = 0;  // the reward paid
    long frames = 0;
    double medianMs = 0, worstMs = 0;
    int drawCalls = 0;                  // the most in any frame
    std::vector<std::string> problems;  // empty when the play passes
};

// A level bot must start one level, count its tasks, finish with 30 to 60 % of its time left, draw no frame
// with more than 100 draw calls, and have its reward paid into the settings record and saved at once; a
// mission bot the same with its mission, paid into the profile.
Row judge(const std::string& name, const Play& p);

}  // namespace botrun

#pragma once
// The game binary as a child process for crash tests: seed a data folder, run a bot headless, kill the
// run once its trace shows what the test waits for, and read the trace a next launch writes.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

using Trace = std::vector<nlohmann::json>;

// The events of a trace file, one JSON object a line; a line that does not parse (cut by a kill) is left
// out.
Trace readTrace(const std::string& path);

// Whether the event at `i` (a coin change, say) was saved to `file` at once: the save was asked for in
// the same frame before any other coin change (save_queued), and a later file_saved of that file holds
// it (its save number is that one's or a newer one's, which the writer may have written in its place).
bool savedAtOnce(const Trace& ev, size_t i, const std::string& file);

// The seed folder of bot `name` (assets/scripts/bots/<name>.data).
std::string botSeed(const std::string& name);
// Copies every file of a seed folder into `data`; a missing seed folder copies nothing.
void seedDataFolder(const std::string& seed, const std::string& data);

// The script of bot `name` under assets/scripts/bots.
nlohmann::json botScript(const std::string& name);
// Writes `script` with a long wait after its steps into `data` as `name`; returns its path. The wait
// keeps the game running until the test kills it.
std::string scriptThenWait(const std::string& data, const std::string& name, nlohmann::json script,
                           int waitFrames);

struct KilledRun {
    bool done = false;  // `done` held before the game ended by itself
    Trace trace;
};

// Runs the game headless (fixed step, seed 1) with `script` over `data`, tracing to data/t.jsonl, and kills
// it as soon as `done` holds for the trace written so far.
KilledRun runUntilThenKill(const std::string& data, const std::string& script,
                           const std::function<bool(const Trace&)>& done);

struct Launch {
    int status = -1;
    std::string output;
    Trace trace;
};

// A short next launch (5 frames headless) over `data`, tracing to data/t2.jsonl.
Launch nextLaunch(const std::string& data);

}  // namespace testing_support

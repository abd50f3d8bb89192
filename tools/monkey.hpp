#pragma once
// The monkey: seeded random input thrown at the game, run after run in one data folder with kills between
// runs, and the judge of each run. A run is a script of random steps (the event kinds are the table in
// monkey.cpp), played headless at a fixed step from a plain start, a scene of its own or a bot's first
// steps; some runs end by the game killing itself at a seeded write step of a save, so the next run starts
// from what a kill left.
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/bot_runner.hpp"

namespace monkey {

// A log error a run may show without failing: where (the scene it shows in) and a part of its text, with
// the reason it is not a fault.
struct ExpectedError {
    const char* scene;
    const char* text;
    const char* why;
};
const std::vector<ExpectedError>& expectedErrors();

// The script steps of `count` random events drawn from the table of event kinds, for a screen of w x h.
// `events` gets how many of each kind were drawn.
nlohmann::json randomSteps(std::mt19937_64& rng, int count, int w, int h,
                           std::map<std::string, long>* events);

// The names of the event kinds in the table, in order.
std::vector<std::string> eventKinds();

// What the coins were at a run's start, per balance ("Coins", "totalCoins"); absent when not known.
using Balances = std::map<std::string, int>;

// The save files of a data folder: whether each parses, and the balances they hold.
struct Saves {
    std::vector<std::string> problems;
    Balances coins;
};
Saves readSaves(const std::filesystem::path& dataDir);

// What a run showed: its exit, its output and its trace.
struct RunResult {
    int status = -1;         // exit status, or -signal when a signal ended it
    bool killAsked = false;  // the run was to kill itself at a write step
    std::string output;
    botrun::Trace trace;
};

// The judge of one run: no crash, no sanitizer report, no unexpected log error, both save files parse
// afterwards, and the coins: each change is a `coins_changed` from the balance before it, a drop only by a
// purchase (a button pressed in that frame), and what is on disk afterwards is what the run last had
// saved (after a kill: the balance at the last `file_saved` of its file, or one queued after it).
// `before` holds the balances on disk before the run (one absent: a fresh start's), `after` those read
// after it. Empty when it passes.
std::vector<std::string> judge(const RunResult& r, const Balances& before, const Saves& after);

// The worst frame of each scene in a trace, in milliseconds, merged into `worst` (frames counted too).
struct SceneFrames {
    double worstMs = 0;
    long frames = 0;
};
void worstFrames(const botrun::Trace& trace, std::map<std::string, SceneFrames>& worst);

}  // namespace monkey

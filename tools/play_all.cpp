// Plays every challenge level (each arm level at Easy and at Hard) and one mission of each cargo from its
// own pad, each from the main menu through the menus as a player goes, headless at a fixed step, and prints
// a table of them. Fails, naming the runs, when any does not finish with 30 to 60 % of its time left or does
// not pay and save its reward.
//   play-all [--bots DIR] [--bin DIR] [--jobs N] [BOT ...]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tools/bot_runner.hpp"

namespace fs = std::filesystem;

namespace {

// Plays each named bot in a data folder of its own and prints one table row for each run. main
// checks options, folders and bot names before any game starts, then worker threads take names
// from an atomic counter, call botrun::play and put what botrun::judge makes of it into the row of
// the same index. Printing waits for the join, so the table follows the order of the names, not
// the order of finishing. The exit status is 1 when a row has problems and 2 for bad usage.
int usage(const char* why) {
    std::fprintf(stderr, "play-all: %s\nusage: play-all [--bots DIR] [--bin DIR] [--jobs N] [BOT ...]\n",
                 why);
    return 2;
}

// An empty string means the folder could not be made; the worker tests for it.
std::string tempFolder() {
    std::string pattern = (fs::temp_directory_path() / "gw-play-all-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path bots = fs::path(GW_SOURCE_DIR) / "assets/scripts/bots";
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    // hardware_concurrency may return 0 when the count is unknown, and at least one worker is
    // needed.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value, so call it just once per option. Null when the option is the
        // last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--bots" || a == "--bin" || a == "--jobs") {
            const char* v = value();
            if (!v) return usage((a + " needs a value").c_str());
            if (a == "--bots") bots = v;
            if (a == "--bin") bin = v;
            if (a == "--jobs") {
                char* end = nullptr;
                long n = std::strtol(v, &end, 10);
                // An empty value parses as 0 and is caught by n < 1; an overflow is clamped by
                // strtol and caught by the upper limit.
                if (*end || n < 1 || n > 256) return usage("--jobs takes 1 to 256");
                jobs = static_cast<unsigned>(n);
            }
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: play-all [--bots DIR] [--bin DIR] [--jobs N] [BOT ...]\n");
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            names.push_back(a);
        }
    }
    if (!fs::is_directory(bots)) return usage(("no bot folder " + bots.string()).c_str());
    if (!fs::exists(bin / "groundworks")) return usage(("no groundworks in " + bin.string()).c_str());
    if (names.empty()) {
        names = botrun::levelBots(bots);
        for (const auto& m : botrun::missionBots()) names.push_back(m.bot);
    }
    for (const auto& n : names)
        if (!fs::exists(bots / (n + ".json"))) return usage(("no bot " + n).c_str());

    // Sized before the threads start and not resized later, so each worker can write its own
    // rows[i] without a lock.
    std::vector<botrun::Row> rows(names.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < names.size();) {
            const std::string data = tempFolder();
            if (data.empty()) {
                rows[i].run = names[i];
                rows[i].problems.push_back("could not make a data folder");
                // The problem in the row makes this run count as failed, while the worker goes on
                // to the next name.
                continue;
            }
            rows[i] = botrun::judge(names[i], botrun::play(bin, bots, names[i], data));
            std::error_code ec;
            // The error_code form does not throw on a failed removal; an exception leaving a
            // thread would end the whole program.
            fs::remove_all(data, ec);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < std::min<size_t>(jobs, names.size()); ++j) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    std::printf("%-20s %-20s %-14s %-5s %5s %6s %6s %5s %6s %6s %8s %8s %5s\n", "run", "level or mission",
                "machine", "diff", "tasks", "limit", "left", "left%", "coins", "frames", "median", "worst",
                "draws");
    int failing = 0;
    for (const auto& r : rows) {
        // A row without a time limit, such as one whose folder could not be made, shows 0 instead
        // of dividing by zero. With 45 left of 120 the share is 37.5.
        const double share = r.timeLimit > 0 ? 100.0 * r.timeLeft / r.timeLimit : 0;
        std::printf("%-20s %-20s %-14s %-5s %5d %6.1f %6.1f %5.1f %6d %6ld %6.3fms %6.3fms %5d\n",
                    r.run.c_str(), r.what.c_str(), r.machine.c_str(), r.difficulty.c_str(), r.tasks,
                    r.timeLimit, r.timeLeft, share, r.coins, r.frames, r.medianMs, r.worstMs, r.drawCalls);
        // Counts runs, not problems: a run with two problems adds one here and two FAILED lines
        // below.
        if (!r.problems.empty()) ++failing;
    }
    for (const auto& r : rows)
        for (const auto& p : r.problems) std::printf("FAILED %s: %s\n", r.run.c_str(), p.c_str());
    std::printf("%zu runs, %d failed\n", rows.size(), failing);
    return failing ? 1 : 0;
}

// Seeded random input at every scene and menu: from a fresh folder and from every bot's seed, run after run
// in the same data folder with kills between runs, each run judged (see tools/monkey.hpp). Prints what was
// thrown, the scenes and menus reached, the worst frame of each scene, and for a failing run the command
// that plays its chain again.
//   monkey [--bin DIR] [--root DIR] [--seed N] [--runs N] [--steps N] [--jobs N] [--start NAME ...]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/monkey.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Plays chains of seeded random runs of the game and judges each run. main reads the options,
// lists the starts and scenes, and lets worker threads take starts from a shared counter. chain
// plays the runs of one start in order, as each begins from the saves the one before left: it
// writes a script, runs the game as a child process, reads trace and saves back and passes them to
// monkey::judge. What the chains saw is added to one Totals under its mutex, and main prints it
// once the workers have joined.
constexpr const char* kUsage =
    "usage: monkey [--bin DIR] [--root DIR] [--seed N] [--runs N] [--steps N] [--jobs N] [--start NAME ...]\n"
    "  --runs: runs in each start's data folder (default 3); --steps: random events a run (default 200);\n"
    "  --start: only these starts (fresh, or a bot with a seed folder); all of them by default\n";

int usage(const std::string& why) {
    std::fprintf(stderr, "monkey: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// The command goes through a shell, so paths are put in single quotes, where only the quote itself
// is special. Each one is written as close, escaped quote, reopen: it's becomes 'it'\''s'.
std::string shellWord(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Folds in one byte at a time, xor then multiply, wrapping at 64 bits. The result depends on the
// text alone, so a start's name gives the same seed words each time the tool runs, which a replay
// needs.
uint64_t fnv(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// main fills bin and root before it reads the arguments. jobs sets only how many chains play at
// once; the random draws do not depend on it.
struct Options {
    fs::path bin, root;
    uint64_t seed = 1;
    int runs = 3, steps = 200;
    int jobs = 4;
    std::vector<std::string> starts;
};

// What the whole campaign saw, filled from every chain.
struct Totals {
    // Guards all the fields below while chains run. main reads them without it, after the join.
    std::mutex m;
    long runs = 0, kills = 0, events = 0, failures = 0;
    std::map<std::string, long> kinds, scenes, menus;
    std::map<std::string, monkey::SceneFrames> worst;
};

struct Run {
    // Stays -1 when popen fails and no game was started.
    int status = -1;
    std::string output;
};

// Reads to the end of the output before pclose, so the child cannot block on a full pipe and
// pclose finds it done writing.
Run runGame(const std::string& cmd) {
    Run r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    const int st = pclose(pipe);
    // An exit with 3 gives 3, an end by signal 9 gives -9; chain counts its kills by that -9.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? -WTERMSIG(st) : -1;
    return r;
}

// One start's chain of runs in its own folder. False when a run failed (the chain stops there).
bool chain(const Options& o, const std::string& start, const std::vector<std::string>& scenes, Totals& t) {
    const fs::path bots = o.root / "assets/scripts/bots";
    std::string pattern = (fs::temp_directory_path() / "gw-monkey-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own buffer. A
    // folder per chain keeps parallel chains out of each other's saves.
    if (!mkdtemp(pattern.data())) return false;
    const fs::path work = pattern, data = work / "data";
    fs::create_directories(data);
    // The seed files are copied, so the runs change the copy and not the bot's own folder. A fresh
    // start leaves data empty.
    if (start != "fresh")
        for (const auto& f : fs::directory_iterator(bots / (start + ".data")))
            fs::copy_file(f.path(), data / f.path().filename(), fs::copy_options::overwrite_existing);
    // The bot whose first steps the first run takes: the start's own, or the first level's from fresh.
    const std::string bot = start == "fresh" ? "level00" : start;
    json botSteps = json::array();
    {
        std::ifstream in(bots / (bot + ".json"));
        // With false as the last argument a missing or broken file gives a discarded value instead
        // of an exception. It is no object, so botSteps stays an empty array.
        json b = json::parse(in, nullptr, false);
        if (b.is_object() && b.contains("steps")) botSteps = b["steps"];
    }

    for (int r = 0; r < o.runs; ++r) {
        // seed_seq keeps 32 bits of each value, so the 64-bit ones go in as halves. The stream
        // depends on seed, start and run number, not on thread timing or --runs.
        std::seed_seq seq{static_cast<uint32_t>(o.seed), static_cast<uint32_t>(o.seed >> 32),
                          static_cast<uint32_t>(fnv(start)), static_cast<uint32_t>(fnv(start) >> 32),
                          static_cast<uint32_t>(r)};
        std::mt19937_64 rng(seq);
        // Where the run begins: the first takes the bot's first steps on its untouched seed; the others a
        // plain start or a scene of their own.
        std::string scene, entry;
        json steps = json::array();
        if (r == 0) {
            // Both ends are included: of 10 steps it takes 0 to 10, where 0 leaves only the random
            // events.
            const size_t take = std::uniform_int_distribution<size_t>(0, botSteps.size())(rng);
            for (size_t i = 0; i < take; ++i) steps.push_back(botSteps[i]);
            entry = bot + " first " + std::to_string(take) + " steps";
        } else {
            // Two runs in three open a scene, one in three starts plain.
            const size_t pick =
                std::uniform_int_distribution<size_t>(0, scenes.size() + scenes.size() / 2)(rng);
            // With 10 scenes pick is 0 to 15: 0 to 9 open that scene, 10 to 15 leave it empty for
            // a plain start. With no scenes pick is 0 and the start is plain.
            if (pick < scenes.size()) scene = scenes[pick];
            entry = scene.empty() ? "plain start" : "scene " + scene;
        }
        std::map<std::string, long> kinds;
        json random = monkey::randomSteps(rng, o.steps, 1280, 720, &kinds);
        for (auto& s : random) steps.push_back(std::move(s));
        // Each draw moves rng on, so adding, dropping or reordering draws changes what a given
        // seed plays. The kill step is drawn even when it goes unused.
        const bool kill = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
        const int killStep = std::uniform_int_distribution<int>(1, 40)(rng);
        // The bot's steps play as the bot does only at the bot's seed.
        const unsigned gameSeed = r == 0 ? 1u : std::uniform_int_distribution<unsigned>(1, 1u << 30)(rng);

        const fs::path script = work / "script.json", trace = work / "trace.jsonl";
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before the game opens it.
        std::ofstream(script) << json{{"steps", steps}}.dump(1) << "\n";
        // Otherwise a run that ends before it writes a trace would be judged by the trace of the
        // run before.
        fs::remove(trace);
        const monkey::Saves before = monkey::readSaves(data);
        // exec puts the game in the shell's place, so a death by signal reaches pclose as that
        // signal and not as a shell's exit status such as 137.
        std::string cmd = "exec env";
        if (kill) cmd += " GW_KILL_AT_WRITE_STEP=" + std::to_string(killStep);
        cmd += " " + shellWord((o.bin / "groundworks").string()) +
               " --headless --fixed-dt 0.0166667 --seed " + std::to_string(gameSeed) + " --stats --assets " +
               shellWord((o.root / "assets").string()) + " --data-dir " + shellWord(data.string()) +
               " --trace " + shellWord(trace.string()) + " --script " + shellWord(script.string()) +
               (scene.empty() ? "" : " --scene " + shellWord(scene)) + " 2>&1";
        const Run g = runGame(cmd);
        monkey::RunResult res;
        res.status = g.status;
        res.killAsked = kill;
        res.output = g.output;
        res.trace = botrun::readTrace(trace.string());
        const monkey::Saves after = monkey::readSaves(data);
        const auto problems = monkey::judge(res, before.coins, after);

        // Taken only after the game has ended, so chains still play side by side. It is held
        // through the report below, which keeps the lines of two failures from mixing.
        std::lock_guard lock(t.m);
        ++t.runs;
        // Counts runs that signal 9 ended, not those where a kill was drawn, as a run may end
        // before its kill step.
        t.kills += res.status == -9 ? 1 : 0;
        for (auto& [k, n] : kinds) {
            t.kinds[k] += n;
            t.events += n;
        }
        for (const json& e : res.trace) {
            const std::string ev = e.value("event", "");
            if (ev == "scene_loaded") ++t.scenes[e.value("name", "?")];
            if (ev == "menu_shown" || ev == "submenu_shown") ++t.menus[e.value("name", "?")];
        }
        monkey::worstFrames(res.trace, t.worst);
        if (!problems.empty()) {
            ++t.failures;
            std::printf("FAIL %s run %d (%s%s):\n", start.c_str(), r, entry.c_str(),
                        kill ? (", killed at write step " + std::to_string(killStep)).c_str() : "");
            for (const auto& p : problems) std::printf("  %s\n", p.c_str());
            // A failure at r = 2 prints --runs 3: the earlier runs must be played again because
            // they made the saves this one began with.
            std::printf(
                "  script, trace and data folder kept in %s\n  replay: %s --bin %s --root %s --seed %llu "
                "--steps %d --runs %d --start %s\n",
                work.c_str(), (o.root / "tools/monkey").c_str(), shellWord(o.bin.string()).c_str(),
                shellWord(o.root.string()).c_str(), static_cast<unsigned long long>(o.seed), o.steps, r + 1,
                start.c_str());
            std::fflush(stdout);
            // Leaving here skips the remove_all below, which is what keeps the work folder for a
            // look at the failure.
            return false;
        }
    }
    fs::remove_all(work);
    return true;
}

// False for a null, empty, partly numeric or out-of-range value. strtol clamps on overflow, so a
// huge number fails the range check too. out may be written even when the result is false.
bool number(const char* v, long lo, long hi, long& out) {
    if (!v) return false;
    char* end = nullptr;
    out = std::strtol(v, &end, 10);
    return *v && !*end && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.bin = fs::canonical("/proc/self/exe").parent_path();
    o.root = GW_SOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only a look ahead; a branch that uses the value must step i itself.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (a == "-h" || a == "--help") {
            std::printf("%s", kUsage);
            return 0;
        } else if (a == "--bin" && v) {
            o.bin = v, ++i;
        } else if (a == "--root" && v) {
            o.root = v, ++i;
        } else if (a == "--seed" && v) {
            char* end = nullptr;
            o.seed = std::strtoull(v, &end, 10);
            if (!*v || *end) return usage("--seed takes a whole number");
            ++i;
        } else if (a == "--runs" || a == "--steps" || a == "--jobs") {
            if (!number(v, 1, a == "--steps" ? 9000 : 1000000, n))
                return usage(a + " takes a whole number in range");
            (a == "--runs" ? o.runs : a == "--steps" ? o.steps : o.jobs) = static_cast<int>(n);
            ++i;
        } else if (a == "--start" && v) {
            o.starts.emplace_back(v), ++i;
        } else {
            return usage("unknown option " + a);
        }
    }
    if (!fs::exists(o.bin / "groundworks")) return usage("no groundworks in " + o.bin.string());

    const fs::path bots = o.root / "assets/scripts/bots";
    std::vector<std::string> all = {"fresh"};
    for (const auto& e : fs::directory_iterator(bots))
        if (e.is_directory() && e.path().extension() == ".data") all.push_back(e.path().stem().string());
    // Directory order is unspecified, so the names are sorted, with fresh kept in front.
    std::sort(all.begin() + 1, all.end());
    if (o.starts.empty()) o.starts = all;
    for (const auto& s : o.starts)
        if (std::find(all.begin(), all.end(), s) == all.end()) return usage("no start " + s);
    std::vector<std::string> scenes;
    for (const auto& e : fs::directory_iterator(o.root / "assets/scenes"))
        if (e.path().extension() == ".json" && e.path().stem() != "build")
            scenes.push_back(e.path().stem().string());
    // chain picks a scene by index, so the same seed opens the same scene only if this order is
    // stable.
    std::sort(scenes.begin(), scenes.end());

    Totals t;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (size_t j = 0; j < std::min(static_cast<size_t>(o.jobs), o.starts.size()); ++j)
        workers.emplace_back([&] {
            // The atomic increment hands each index to one worker, so no start is played twice.
            for (size_t k; (k = next++) < o.starts.size();) chain(o, o.starts[k], scenes, t);
        });
    // The workers hold references to locals of main, and t is read without its lock from here on.
    for (auto& w : workers) w.join();

    std::printf("\n%ld runs from %zu starts (seed %llu), %ld killed at a write step, %ld random events:\n",
                t.runs, o.starts.size(), static_cast<unsigned long long>(o.seed), t.kills, t.events);
    for (auto& [k, n] : t.kinds) std::printf("  %-8s %ld\n", k.c_str(), n);
    std::printf("menus and submenus shown:");
    for (auto& [k, n] : t.menus) std::printf(" %s %ld,", k.c_str(), n);
    std::printf("\n%-22s %10s %12s\n", "scene", "frames", "worst ms");
    for (auto& [k, s] : t.worst) std::printf("%-22s %10ld %12.2f\n", k.c_str(), s.frames, s.worstMs);
    std::printf("%s: %ld failing run%s\n", t.failures ? "FAILED" : "passed", t.failures,
                t.failures == 1 ? "" : "s");
    return t.failures ? 1 : 0;
}

#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <sys/stat.h>

#include <CLI/CLI.hpp>

#ifndef GW_VERSION
#define GW_VERSION "0"
#endif

namespace app {

namespace {

// The ranges of the numbers the command line takes: a frame of 0.1 ms to 1 s, a run of up to 10^8 frames
// or 10^6 s (about eleven days) of game time, a frame cap of up to 1000 a second, a window from 64x64
// to 16384x16384.
constexpr double kMinFixedDt = 1e-4, kMaxFixedDt = 1;
constexpr double kMaxRunSeconds = 1e6;
constexpr long kMaxFrames = 100'000'000;
constexpr double kMaxFps = 1000;
constexpr int kMinWindow = 64, kMaxWindow = 16384;

// Value checks with short messages (CLI11 prefixes the option's name). Each reads the whole text, so
// "12junk", "nan" or a number past its range are refused rather than cut or wrapped.
template <class T>
bool wholeText(const std::string& s, T& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string shown(const std::string& s) { return s.size() > 40 ? s.substr(0, 40) + "..." : s; }

std::string fixedStep(const std::string& s) {
    double v = 0;
    if (!wholeText(s, v) || !(v >= kMinFixedDt && v <= kMaxFixedDt))
        return "expected a number of seconds from 0.0001 to 1, got '" + shown(s) + "'";
    return {};
}

std::string runSeconds(const std::string& s) {
    double v = 0;
    if (!wholeText(s, v) || !(v >= 0 && v <= kMaxRunSeconds))
        return "expected a number of seconds from 0 to 1000000, got '" + shown(s) + "'";
    return {};
}

std::string frameCount(const std::string& s) {
    long v = 0;
    if (!wholeText(s, v) || v < 0 || v > kMaxFrames)
        return "expected a whole number from 0 to " + std::to_string(kMaxFrames) + ", got '" + shown(s) + "'";
    return {};
}

std::string frameRate(const std::string& s) {
    double v = 0;
    if (!wholeText(s, v) || !(v >= 0 && v <= kMaxFps))
        return "expected frames a second from 0 to 1000, got '" + shown(s) + "'";
    return {};
}

std::string anySeed(const std::string& s) {
    uint64_t v = 0;
    if (!wholeText(s, v))
        return "expected a whole number from 0 to " + std::to_string(UINT64_MAX) + ", got '" + shown(s) + "'";
    return {};
}

std::string notEmpty(const std::string& s) {
    return s.empty() ? "expected a folder, got an empty value" : "";
}

// Only a regular file: a FIFO or a device in its place would block the start or never end.
std::string regularFile(const std::string& s) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(s.c_str(), &st) != 0) return "no file '" + s + "'";
    if (!S_ISREG(st.st_mode)) return "'" + s + "' is not a regular file";
    return {};
}

}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Groundworks: construction machinery at work"};
    cli.set_version_flag("--version", "Groundworks " GW_VERSION, "Print the version and exit");
    cli.add_flag("--headless", o.headless, "No window and no sound card (tests, bots, benchmarks)");
    cli.add_option("--assets", o.assets, "Content folder")->check(CLI::ExistingDirectory);
    cli.add_option("--data-dir", o.dataDir, "Folder for the player's progress and settings")->check(notEmpty);
    cli.add_option("--config", o.config, "Configuration file (JSON)")->check(regularFile);
    cli.add_option("--seed", o.seed, "Seed of the random generator")->check(anySeed);
    cli.add_option("--fixed-dt", o.fixedDt, "Make every frame this many seconds long")->check(fixedStep);
    auto* frames = cli.add_option("--frames", o.frames, "Stop after this many frames")->check(frameCount);
    cli.add_option("--seconds", o.seconds, "Stop after this much game-clock time")
        ->check(runSeconds)
        ->excludes(frames);
    cli.add_option("--script", o.script, "Run the steps of a script file")->check(regularFile);
    cli.add_option(
        "--record", o.record,
        "Write what the player does in a windowed run to this file, as a script that plays it back");
    cli.add_option("--trace", o.trace, "Write events as JSON lines to this file");
    cli.add_option("--log-file", o.logFile, "Also write the log to this file");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
    cli.add_flag("--screenshot-scene-only", o.screenshotSceneOnly,
                 "Draw the screenshot's frame without the menus and the HUD (the level list's pictures)");
    cli.add_option("--window", o.window, "Window size WxH");
    cli.add_flag("--stats", o.stats, "Show draw calls and frame time");
    cli.add_option("--scene", o.scene, "Open this scene file instead of build index 0");
    cli.add_option("--clock", o.clock, "Fix the wall clock at this local date-time (2026-12-24T10:00:00)");
    cli.add_flag("--verbose", o.verbose, "Also print the game's info lines on the console");
    cli.add_option("--max-fps", o.maxFps, "Cap a windowed run at this many frames a second (0: no cap)")
        ->check(frameRate);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end well; every refused command line is a start-up error (status 2),
        // whatever number the parser gives its kind of error.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    if (!o.record.empty() && o.headless) {
        std::fprintf(stderr,
                     "--record: records a windowed run (a headless run is already played from a script)\n");
        return 2;
    }
    if (o.window) {
        int w = 0, h = 0;
        char x = 0;
        int used = 0;
        if (std::sscanf(o.window->c_str(), "%5d%c%5d%n", &w, &x, &h, &used) != 3 ||
            static_cast<size_t>(used) != o.window->size() || (x != 'x' && x != 'X') || w < kMinWindow ||
            h < kMinWindow || w > kMaxWindow || h > kMaxWindow) {
            std::fprintf(stderr, "--window: expected WxH from 64x64 to 16384x16384, like 1280x720\n");
            return 2;
        }
        o.windowWidth = w;
        o.windowHeight = h;
    }
    return std::nullopt;
}

}  // namespace app

/*
 * Turns argv into an Options record, or into an exit code that ends the program. The small text
 * checks run inside CLI11's parse and return an empty string for a good value or the message to
 * show for a bad one. The window size is checked after the parse, as it packs two numbers into one
 * text. Options that are not given keep the defaults of the struct.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <sys/stat.h>

#include <CLI/CLI.hpp>

namespace app {

namespace {

// Value checks with short messages (CLI11 prefixes the option's name). Each reads the whole text, so
// "12junk", "nan" or a number past the type's range are refused rather than cut or wrapped.
std::string positiveSeconds(const std::string& s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so "1.5s" leaves p on the s, short of
    // the end. It also accepts "inf" and "nan" without an error, which is why isfinite is needed.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v <= 0)
        return "expected a positive number of seconds, got '" + s + "'";
    return {};
}

std::string nonNegativeSeconds(const std::string& s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Zero passes here, unlike in positiveSeconds: --seconds 0 stops the run after its first
    // frame.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < 0)
        return "expected a number of seconds, 0 or more, got '" + s + "'";
    return {};
}

std::string frameCount(const std::string& s) {
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too large for long sets ec and leaves v at 0, so testing v alone would let it
    // through.
    if (ec != std::errc() || p != s.data() + s.size() || v < 0)
        return "expected a whole number from 0 to " + std::to_string(std::numeric_limits<long>::max()) +
               ", got '" + s + "'";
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
    cli.add_flag("--headless", o.headless, "No window and no sound card (tests, bots, benchmarks)");
    cli.add_option("--assets", o.assets, "Content folder")->check(CLI::ExistingDirectory);
    cli.add_option("--data-dir", o.dataDir, "Folder for the player's progress and settings")->check(notEmpty);
    cli.add_option("--config", o.config, "Configuration file (JSON)")->check(regularFile);
    cli.add_option("--seed", o.seed, "Seed of the random generator");
    cli.add_option("--fixed-dt", o.fixedDt, "Make every frame this many seconds long")
        ->check(positiveSeconds);
    // The pointer is kept so that --seconds can exclude it; giving both is a parse error.
    auto* frames = cli.add_option("--frames", o.frames, "Stop after this many frames")->check(frameCount);
    cli.add_option("--seconds", o.seconds, "Stop after this much game-clock time")
        ->check(nonNegativeSeconds)
        ->excludes(frames);
    cli.add_option("--script", o.script, "Run the steps of a script file")->check(regularFile);
    cli.add_option("--trace", o.trace, "Write events as JSON lines to this file");
    cli.add_option("--log-file", o.logFile, "Also write the log to this file");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
    cli.add_option("--window", o.window, "Window size WxH");
    cli.add_flag("--stats", o.stats, "Show draw calls and frame time");
    cli.add_option("--scene", o.scene, "Open this scene file instead of build index 0");
    cli.add_option("--clock", o.clock, "Fix the wall clock at this local date-time (2026-12-24T10:00:00)");
    cli.add_flag("--verbose", o.verbose, "Also print the game's info lines on the console");
    cli.add_option("--max-fps", o.maxFps, "Cap a windowed run at this many frames a second (0: no cap)")
        ->check(CLI::Range(0.0, 1000.0));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as an exception too: exit prints the help and returns 0, or prints
        // the error and returns its code.
        return cli.exit(e);
    }
    if (o.window) {
        int w = 0, h = 0;
        char x = 0;
        int used = 0;
        // %n stores how many characters were read, which exposes trailing text: "1280x720p" uses 8
        // of 9. The width of 5 keeps a long run of digits from overflowing an int.
        if (std::sscanf(o.window->c_str(), "%5d%c%5d%n", &w, &x, &h, &used) != 3 ||
            static_cast<size_t>(used) != o.window->size() || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
            w > 16384 || h > 16384) {
            std::fprintf(stderr, "--window: expected WxH, like 1280x720\n");
            return 2;
        }
        // Written only after both numbers pass, so a refused size never reaches these fields.
        o.windowWidth = w;
        o.windowHeight = h;
    }
    return std::nullopt;
}

}  // namespace app

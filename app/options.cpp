#include "app/options.hpp"

#include <cstdio>

#include <CLI/CLI.hpp>

namespace app {

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Groundworks: construction machinery at work"};
    cli.add_flag("--headless", o.headless, "No window and no sound card (tests, bots, benchmarks)");
    cli.add_option("--assets", o.assets, "Content folder")->check(CLI::ExistingDirectory);
    cli.add_option("--data-dir", o.dataDir, "Folder for the player's progress and settings");
    cli.add_option("--config", o.config, "Configuration file (JSON)")->check(CLI::ExistingFile);
    cli.add_option("--seed", o.seed, "Seed of the random generator");
    cli.add_option("--fixed-dt", o.fixedDt, "Make every frame this many seconds long")
        ->check(CLI::PositiveNumber);
    auto* frames =
        cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", o.seconds, "Stop after this much game-clock time")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    cli.add_option("--script", o.script, "Run the steps of a script file")->check(CLI::ExistingFile);
    cli.add_option("--trace", o.trace, "Write events as JSON lines to this file");
    cli.add_option("--log-file", o.logFile, "Also write the log to this file");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
    cli.add_option("--window", o.window, "Window size WxH");
    cli.add_flag("--stats", o.stats, "Show draw calls and frame time");
    cli.add_option("--scene", o.scene, "Open this scene file instead of build index 0");
    cli.add_flag("--verbose", o.verbose, "Also print the game's info lines on the console");
    cli.add_option("--max-fps", o.maxFps, "Cap a windowed run at this many frames a second (0: no cap)")
        ->check(CLI::Range(0.0, 1000.0));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (o.window) {
        int w = 0, h = 0;
        char x = 0;
        if (std::sscanf(o.window->c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 16384 || h > 16384) {
            std::fprintf(stderr, "--window: expected WxH, like 1280x720\n");
            return 2;
        }
        o.windowWidth = w;
        o.windowHeight = h;
    }
    return std::nullopt;
}

}  // namespace app

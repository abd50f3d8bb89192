#pragma once
// The command line of the game binary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string assets;   // empty: the assets folder found next to the program or the working folder
    std::string dataDir;  // empty: $XDG_DATA_HOME/groundworks
    std::string config;
    uint64_t seed = 1;
    double fixedDt = 0;  // 0: real time when windowed, 1/60 when headless
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string script;
    std::string record;  // a windowed run's input written here too, as a script (see app/recorder.hpp)
    std::string trace;
    std::string logFile;
    std::string screenshot;
    bool screenshotSceneOnly = false;   // the screenshot's frame is drawn without the menus and the HUD
    std::optional<std::string> window;  // "WxH"
    int windowWidth = 1280, windowHeight = 720;
    bool stats = false;
    std::string scene;
    std::string clock;             // a fixed local date-time for the wall clock
    bool verbose = false;          // the game's info lines on the console too
    std::optional<double> maxFps;  // a windowed run's frame cap; 0 = none; unset: config, else display
};

// Parses argv. Returns an exit code to stop with (0 after --help), or nullopt to go on.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace app

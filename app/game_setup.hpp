#pragma once
// What turns a bare runtime into the game's: every folder's types, the game's systems and services, and
// the game's statics bound to them.
#include <string>

#include <nlohmann/json.hpp>

#include "app/options.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class FileLayer;
class Runtime;
}  // namespace engine

namespace app {

// The engine's own component types, which registerGame registers first.
void registerEngineComponents(engine::Registry& reg);

// Every folder's registerComponents, engine first. Each folder also registers how its statics go back
// to a fresh application's (Registry::resetStatics; tests call it between cases).
void registerGame(engine::Registry& reg);

struct GameSetup {
    std::string dataFolder;  // created when missing
    std::string configFile;  // empty: assets/config.json when present
    bool windowed = false;   // real audio device and a desktop opener for addresses
    std::string clock;       // a fixed local date-time for the wall clock; empty: the configuration's
    // Delays of the background work (the advert start-up) follow the runtime's unscaled clock instead of
    // the machine's: for tests and fixed-step runs, where a frame's time is not the time that passed.
    bool gameClockDelays = false;
    // Why progress is not saved in this run (the data folder could not be locked or written), as the
    // main menu tells the player; empty when it is saved.
    std::string notSaving;
    // The file calls saves make (null: the system's); a bench puts a slow disk here.
    engine::FileLayer* files = nullptr;
    // Saves are written at the end of each frame and the frame waits for them, so a test sees what a
    // frame saved on disk, and its file_saved, when the frame ends. Off, as in the game, frames never wait.
    bool heldSaves = false;
    // What the window's GL context names its renderer (empty headless). A software rasteriser starts a
    // first launch at the lowest quality.
    std::string renderer{};
};

// Adds physics, audio, the stores, application services, analytics and the wall clock to `rt`, and binds the
// profile, the settings record and the game's runtime pointer. Call after the input system is added and
// before the first scene loads. Returns the configuration file as read (an empty object when there is none),
// for the settings the boot takes from it. A configuration file that cannot be read, is not JSON or holds
// a setting of the wrong kind is logged as an error line ("file: /pointer: reason"), which `broken` (when
// given) receives too; the game then goes on as if there were none.
nlohmann::json attachGame(engine::Runtime& rt, const GameSetup& setup, std::string* broken = nullptr);

}  // namespace app

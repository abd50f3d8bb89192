#pragma once
// Clips by name. The game's sounds are generated at build time as <dir>/<name>.wav; clips made in code
// can be added under any name. A clip is read from disk the first time it is asked for.
//
// Shipped names:
//   tap, swipe, coin, hit, blast, level_complete, level_fail          (effects)
//   engine_loop, engine_start, engine_stop, lever_click, lever_loop, mud (machines; *_loop loop cleanly)
//   music_menu, music_gameplay                                          (music loops)
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class Log;

inline constexpr std::array<std::string_view, 15> kClipNames = {
    "tap",        "swipe",       "coin",          "hit",         "blast",       "level_complete",
    "level_fail", "engine_loop", "engine_start",  "engine_stop", "lever_click", "lever_loop",
    "mud",        "music_menu",  "music_gameplay"};

bool isShippedClip(std::string_view name);

// Where the generated clips are: `option` when given; else <folder of the executable>/../assets/sounds
// when that folder exists (the build writes them to <build>/assets/sounds next to <build>/bin); else the
// build folder this library was compiled for.
std::string findClipsDir(const std::string& option = {});

class ClipLibrary {
  public:
    explicit ClipLibrary(std::string dir, Log* log = nullptr) : dir_(std::move(dir)), log_(log) {}

    const std::string& dir() const { return dir_; }
    // The clip, or null (with one warning per name) when it is neither added nor readable.
    std::shared_ptr<const AudioClip> get(std::string_view name);
    void add(std::shared_ptr<const AudioClip> clip);
    // Reads every shipped clip the folder holds now (a missing one is left for its first use to
    // report); returns how many loaded.
    int preload();

  private:
    std::string dir_;
    Log* log_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace engine

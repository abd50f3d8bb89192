#pragma once
// Levels of the player's own: the files of the data folder's "levels" folder, as they were found at
// start (each either playable or refused with its line), the one chosen in the level list, and its best
// time, kept in a file of its own beside it. A level of the player's plays as a challenge level does but
// pays no coins and unlocks nothing.
#include <string>
#include <vector>

#include "state/levels.hpp"

namespace engine {
class Runtime;
}

struct PlayerLevel {
    std::string file;   // its file name in the levels folder ("cone_run.json")
    std::string name;   // shown in the level list
    std::string error;  // "file: /pointer: reason" when it was refused; empty when it can be played
    Levels level;       // what the level manager spawns; its objects are the template `objectsPath`
    std::string objectsPath;
    float bestTimeLeft = -1;  // seconds left on the best finish; below 0 before the first
    bool playable() const { return error.empty(); }
};

class PlayerLevels {
  public:
    static constexpr const char* kFolder = "levels";
    // Resource paths under which the levels' objects are held while the game runs; nothing on disk.
    static constexpr const char* kTemplatePrefix = "player_levels/";
    // Entries the level list shows at most; files past it are listed as refused.
    static constexpr size_t kMaxListed = 24;

    static std::vector<PlayerLevel>& list() { return list_; }
    // The entry chosen to play, or null when a level of the game's own is.
    static const PlayerLevel* playing();
    static void choose(int index) { chosen_ = index; }
    static void clearChoice() { chosen_ = -1; }
    static int chosen() { return chosen_; }

    // The best-time file beside a level's file: "cone_run.json" keeps it in "cone_run.best".
    static std::string bestFileName(const std::string& levelFile);
    // The best time recorded in `text` (a best-time file's contents), or -1 when it holds none.
    static float parseBest(const std::string& text);
    // After a finish with `timeLeft` seconds left: a better time than the one kept is saved through the
    // data folder's writer (one atomic write). True when it was the best so far.
    static bool recordFinish(engine::Runtime& rt, float timeLeft);

    static void resetStatics();

  private:
    static inline std::vector<PlayerLevel> list_;
    static inline int chosen_ = -1;
};

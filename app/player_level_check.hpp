#pragma once
// Levels of the player's own are read from the data folder's "levels" folder at start, and each is
// checked as the game's own content is (the loader's checks of every type, field, number and
// reference), and further as input from outside: its file and the templates it names stay inside the
// levels folder and the game's templates (no "..", no absolute path, no link out: each is resolved and
// checked), its sizes and counts are bounded, and it may use only the component types and operations
// listed here, none of which touches coins, unlocks, rewards or the saves. A level that fails any of it is
// listed refused, with its line ("levels/file.json: /pointer: reason").
#include <set>
#include <string>
#include <utility>

#include "flow/player_levels.hpp"

namespace engine {
class Runtime;
}

namespace app {

// Bounds of a level file beyond the loader's own.
inline constexpr size_t kMaxPlayerLevelBytes = 256u << 10;
inline constexpr size_t kMaxPlayerLevelObjects = 2000;
inline constexpr int kMaxPlayerLevelNesting = 24;
inline constexpr size_t kMaxPlayerLevelName = 40;
inline constexpr size_t kMaxPlayerLevelText = 400;

// The component types a level of the player's own may build, its nested templates' included.
const std::set<std::string>& playerLevelComponents();
// The operations its event lists may call, as (component, operation).
const std::set<std::pair<std::string, std::string>>& playerLevelOperations();

// Checks the file `fileName` of the folder `levelsDir`. A playable level's objects are held in the
// runtime's asset store under its `objectsPath`, ready to be spawned.
PlayerLevel checkPlayerLevel(engine::Runtime& rt, const std::string& levelsDir, const std::string& fileName);

// Every ".json" file of `<dataFolder>/levels`, in name order, checked, with its best time, into
// PlayerLevels::list(); what it refused is logged as a warning. No folder: no levels.
void loadPlayerLevels(engine::Runtime& rt, const std::string& dataFolder);

}  // namespace app

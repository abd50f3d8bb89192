#pragma once
// The bots under assets/scripts/bots, as the suite's bot tests find them (through the same list play-all
// plays).
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bot_runner.hpp"

namespace testing_support {

inline std::filesystem::path botDir() { return std::filesystem::path(GW_SOURCE_DIR) / "assets/scripts/bots"; }

// The challenge-level bots by name (level00, level02_hard ...), sorted. The economy and open-world bots
// play no challenge level.
inline std::vector<std::string> levelBots() { return botrun::levelBots(botDir()); }

}  // namespace testing_support

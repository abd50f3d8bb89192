#pragma once
// The bots under assets/scripts/bots, as the suite's bot tests find them.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

inline std::filesystem::path botDir() { return std::filesystem::path(GW_SOURCE_DIR) / "assets/scripts/bots"; }

// The challenge-level bots by name (level00, level02_hard ...), sorted. The economy and open-world bots
// play no challenge level.
inline std::vector<std::string> levelBots() {
    std::vector<std::string> bots;
    for (auto& e : std::filesystem::directory_iterator(botDir()))
        if (e.path().extension() == ".json" && e.path().filename().string().rfind("level", 0) == 0)
            bots.push_back(e.path().stem().string());
    std::sort(bots.begin(), bots.end());
    return bots;
}

}  // namespace testing_support

#pragma once
// The start-up check of content: every scene of the build list, and every template and material they
// reach (the level catalogue's environments, level objects and machines, the showroom's machines, the
// store's cards, what machines spawn, the paints), built once before the main menu, so that a broken
// file stops the start with its line instead of failing in play. What it reads stays parsed in the
// runtime's asset store, so the loads that follow do not read it again.
#include <optional>
#include <string>

namespace engine {
class Runtime;
}

namespace app {

// The line of the first broken file ("file: /json/pointer: reason"), or nothing when everything the
// build list reaches is sound. Call once the build list has loaded.
std::optional<std::string> checkReachableContent(engine::Runtime& rt);

}  // namespace app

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

// A fingerprint of what the check's verdict depends on: the path and bytes of every file under the
// assets folder, and the program doing the checking (its size and time of change: a new build may
// judge the same files otherwise). Equal fingerprints mean the check would find what it found before.
std::string contentFingerprint(const std::string& assetsDir);

// checkReachableContent, skipped when `verdictFile` (in the data folder) holds the fingerprint of content
// already found sound; a sound verdict is written there for the next start. Only a sound verdict is
// kept, so a broken file is found and named on every start until it is mended. An empty `verdictFile`
// (a data folder not written in this run) always checks.
std::optional<std::string> checkReachableContentOnce(engine::Runtime& rt, const std::string& verdictFile);

}  // namespace app

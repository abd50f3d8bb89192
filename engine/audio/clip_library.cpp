/*
 * Picks the folder that holds the sound files and serves clips from it by name. A lookup tries the
 * map first and reads the disk only for a name not seen yet. Preloading goes through that same
 * lookup, so it fills the same map.
 */
#include "engine/audio/clip_library.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/shipped_files.hpp"

#ifndef GW_SOUNDS_DIR
#define GW_SOUNDS_DIR "assets/sounds"
#endif

namespace engine {

namespace fs = std::filesystem;

bool isShippedClip(std::string_view name) {
    return std::find(kClipNames.begin(), kClipNames.end(), name) != kClipNames.end();
}

std::string findClipsDir(const std::string& option) {
    if (!option.empty()) return option;
    if (std::string dir = shippedFolder("assets/sounds", "generated/sounds"); !dir.empty()) return dir;
    return GW_SOUNDS_DIR;
}

std::shared_ptr<const AudioClip> ClipLibrary::get(std::string_view name) {
    std::string key(name);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::string why;
    auto clip = loadWav((fs::path(dir_) / (key + ".wav")).string(), key, why);
    if (!clip && log_) log_->warningf("audio clip '{}' not available: {}", key, why);
    clips_.emplace(key, clip);  // a miss is remembered too, so it is reported once
    return clip;
}

// Replaces whatever the map holds under that name, a remembered miss included; null is ignored.
void ClipLibrary::add(std::shared_ptr<const AudioClip> clip) {
    if (clip) clips_[clip->name()] = std::move(clip);
}

int ClipLibrary::preload() {
    int n = 0;
    // With an error code passed, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    // A clip missing from the folder is left for its first use to report.
    for (auto name : kClipNames)
        if (fs::is_regular_file(fs::path(dir_) / (std::string(name) + ".wav"), ec)) n += get(name) != nullptr;
    return n;
}

}  // namespace engine

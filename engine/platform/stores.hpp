#pragma once
// The two preference files of the data folder, owned by the runtime as a system so every component
// reaches the same ones: the player profile's key-value store and the engine's integer preferences.
#include <string>
#include <utility>

#include "engine/core/system.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/int_prefs.hpp"
#include "engine/platform/key_value_store.hpp"

namespace engine {

class Stores : public System {
  public:
    static constexpr const char* kProfileFile = "profile.kvs";
    static constexpr const char* kPrefsFile = "engine_prefs.json";

    Stores(const std::string& dataFolder, Log* log)
        : profile(joinPath(dataFolder, kProfileFile), log), prefs(joinPath(dataFolder, kPrefsFile), log) {}

    KeyValueStore profile;
    IntPrefs prefs;

    // For the rest of the run nothing is written to the data folder's stores; `why` says so to the
    // player (which folder, what is wrong with it).
    void stopSaving(std::string why) {
        notSaving_ = std::move(why);
        profile.setSaving(false);
        prefs.setSaving(false);
    }
    // Empty while saves are made.
    const std::string& notSaving() const { return notSaving_; }

  private:
    std::string notSaving_;
};

}  // namespace engine

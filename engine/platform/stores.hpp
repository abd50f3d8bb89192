#pragma once
// The two preference files of the data folder, owned by the runtime as a system so every component
// reaches the same ones: the player profile's key-value store and the engine's integer preferences; and
// the writer that every save of the data folder goes through (the settings record's too), so saves of
// different files keep the order they were made in.
#include <string>
#include <utility>

#include "engine/core/system.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/int_prefs.hpp"
#include "engine/platform/key_value_store.hpp"
#include "engine/platform/save_writer.hpp"

namespace engine {

class Stores : public System {
  public:
    static constexpr const char* kProfileFile = "profile.kvs";
    static constexpr const char* kPrefsFile = "engine_prefs.json";

    // `files` null: the system's file calls. `heldSaves`: saves are written at the end of each frame,
    // and the frame waits for them (tests, so what a frame saved is on disk and reported when it ends).
    Stores(const std::string& dataFolder, Log* log, FileLayer* files = nullptr, bool heldSaves = false)
        : writer(files, heldSaves),
          profile(joinPath(dataFolder, kProfileFile), log),
          prefs(joinPath(dataFolder, kPrefsFile), log) {
        profile.setWriter(&writer);
        prefs.setWriter(&writer);
    }

    // First, so it is the last to go: it writes out what the stores queued.
    SaveWriter writer;
    KeyValueStore profile;
    IntPrefs prefs;

    // What became of the saves reaches the game at the start of a frame.
    void input(Runtime&) override { writer.deliver(); }
    void render(Runtime&) override {
        if (writer.held()) writer.drain();
    }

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

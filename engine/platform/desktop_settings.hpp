#pragma once
// What a desktop player sets that a phone has no use for: the window's size, place and fullscreen state,
// the excavator stick pattern and the pad's dead zone. Kept in a file of its own in the data folder
// (desktop.json), written atomically through the data folder's save writer like the other saves. A file
// that is missing, broken or out of bounds gives the defaults for what it got wrong, with a warning.
#include <string>
#include <vector>

#include "engine/core/system.hpp"
#include "engine/input/input.hpp"

namespace engine {

class Log;
class SaveWriter;

struct DesktopSettings {
    static constexpr const char* kFile = "desktop.json";
    static constexpr int kUnplaced = -100000;  // no position kept: the window opens centred
    static constexpr int kMinSize = 64, kMaxSize = 16384, kMaxPlace = 65536;
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    int windowWidth = 1280, windowHeight = 720;
    int windowX = kUnplaced, windowY = kUnplaced;
    bool fullscreen = false;
    std::string stickPattern = "ISO";  // "ISO" or "SAE"
    float padDeadZone = 0.15f;         // 0..0.9
    Bindings bindings = Bindings::defaults();

    bool operator==(const DesktopSettings&) const = default;

    std::string toText() const;
    // Each member the text gets wrong (of the wrong kind, out of bounds) keeps its default and adds a
    // warning; text that is not a JSON object gives the defaults and one warning.
    static DesktopSettings fromText(const std::string& text, std::vector<std::string>& warnings);
};

// The runtime's copy of the file: read once at start, saved whenever a member changes.
class DesktopSettingsStore : public System {
  public:
    DesktopSettingsStore(std::string dataFolder, Log* log, SaveWriter* writer);
    const DesktopSettings& settings() const { return settings_; }
    // Changes the settings and queues a save when they differ from what is kept.
    void change(const DesktopSettings& s);
    void setSaving(bool on) { saving_ = on; }

  private:
    void load();
    std::string path_;
    Log* log_;
    SaveWriter* writer_;
    DesktopSettings settings_;
    bool saving_ = true;
};

}  // namespace engine

#pragma once
// The engine's own small integer preferences ("AdsShow" and the like), kept apart from the player profile
// in a JSON file of their own and written atomically on every change.
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Log;
class SaveWriter;

class IntPrefs {
  public:
    explicit IntPrefs(std::string filePath, Log* log = nullptr);
    int getInt(std::string_view key, int def = 0);
    void setInt(std::string_view key, int value);
    bool hasKey(std::string_view key);
    void deleteKey(std::string_view key);
    const std::string& path() const { return path_; }
    // Off: the file is read but nothing is ever written, a damaged copy included.
    void setSaving(bool on) { saving_ = on; }
    // Saves go through `writer` (may be null: written in the call that changed a value).
    void setWriter(SaveWriter* writer) { writer_ = writer; }

  private:
    void load();
    void save();
    std::string path_;
    Log* log_;
    std::map<std::string, int, std::less<>> values_;
    bool loaded_ = false;
    bool readOnly_ = false;  // the file exists but could not be read: never written over
    bool saving_ = true;
    SaveWriter* writer_ = nullptr;
};

}  // namespace engine

#pragma once
// The settings record: the menu coin balance, the highest unlocked level, volume, quality, controls and
// difficulty, kept as the pretty-printed JSON file "DataBase" in the data folder. One record is shared
// by every component that refers to it.
#include <functional>
#include <string>

#include "engine/core/codec.hpp"
#include "engine/platform/save_writer.hpp"

namespace engine {
class Log;
}

enum class Quality : int { Low = 0, Med = 1, High = 2 };
enum class GameControls : int { Steering = 0, Buttons = 1, Gyro = 2 };
enum class DifficultyLevel : int { Easy = 0, Hard = 1 };

class DataBase {
  public:
    struct Data {
        int Coins = 0;
        int UnlockLevels = 0;
        int currentLevel = 0;
        bool TutorialFinished = false;
        float MusicVolume = 0;
        float SoundVloume = 0;
        ::Quality quality = ::Quality::Low;
        GameControls controls = GameControls::Steering;
        DifficultyLevel difficultyLevel = DifficultyLevel::Easy;
    };
    struct JsonClass {
        Data _Data;
    };

    Data _data;

    void LoadDataFromFile();
    void SaveDataToJson();
    void ResetData();

    // The record every component shares.
    static DataBase& shared();
    // Where the file lives, who hears about its saves and the writer they go through (null: written in
    // the call that saves); set at boot. A save is the file and then its last good copy; `hooks.saved`
    // runs once the file itself is on disk.
    void bind(std::string folder, engine::Log* log, engine::SaveHooks hooks = {},
              engine::SaveWriter* writer = nullptr);
    std::string path() const;
    std::string backupPath() const;
    // The file text for a record, and the reverse (false when the text is not a settings record). A stored
    // balance outside 0..kMaxCoins is read as the nearest end of it, and `outOfRange` gets the number as
    // stored (empty when it was in range).
    static std::string toJson(const Data& d);
    // The same text, into `out` (cleared first).
    static void toJsonInto(const Data& d, std::string& out);
    static bool fromJson(const std::string& text, Data& out, std::string* why = nullptr,
                         std::string* outOfRange = nullptr);
    // Off: the record is read but never written, nor a damaged file moved aside (the data folder could
    // not be locked or written).
    void setSaving(bool on) { saving_ = on; }
    // Back to an unloaded record with no folder, for tests.
    void resetForTests();

  private:
    void ResetFile();
    void write();
    // Saves on the writer's way to the file are on disk before the main thread reads or removes it.
    void settle();
    void resetValues();
    void use(const Data& loaded);
    void warnOutOfRange(const std::string& file, const std::string& stored, const Data& loaded) const;

    std::string fileName = "DataBase";
    std::string folder_;
    // path() and backupPath() for pathsFolder_, kept so a save builds no path.
    void refreshPaths();
    std::string pathsFolder_, path_, backupPath_;
    engine::Log* log_ = nullptr;
    engine::SaveHooks hooks_;
    engine::SaveWriter* writer_ = nullptr;
    int saves_ = 0;
    // False for the rest of the run when the file (or its last good copy) existed but could not be read.
    bool writable_ = true;
    bool backupWritable_ = true;
    bool saving_ = true;
};

// Components refer to the shared record in content as "Data": "DataBase".
template <>
struct engine::CodecFor<DataBase*> {
    static const FieldCodec& get();
};

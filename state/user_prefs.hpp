#pragma once
// The player profile: static fields mirrored in the typed key-value store. Load reads every persisted
// field (its current value is the default), Save writes them all back and flushes once.
#include <array>
#include <string>
#include <vector>

namespace engine {
class KeyValueStore;
}

class UserPrefs {
    // The first vehicle of every type is owned from the start.
    static constexpr std::array<std::array<bool, 10>, 5> ownedFirstVehicles() {
        std::array<std::array<bool, 10>, 5> a{};
        for (auto& row : a) row[0] = true;
        return a;
    }

  public:
    static inline bool firstTimeGameLaunch = false;
    static inline int currentLevel_Challange = 0;
    static inline bool IsSurvivalModeUnlocked = false;
    static inline std::array<std::array<bool, 10>, 5> VehicalUnlockArray = ownedFirstVehicles();
    static inline std::vector<bool> modeUnlockArray{true, false, false, true};
    static inline bool isTutorialFinished = true;
    static inline bool isSound = true;
    static inline float SoundVolume = 8.0f;
    static inline bool isMusic = true;
    static inline float MusicVolume = 9.0f;
    static inline bool isRatesUS = false;
    static inline int totalCoins = 250;
    static inline std::string LAST_REWARD_TIME;
    static inline int LAST_REWARD = 0;
    static inline int controls = 1;
    static inline int quality = 0;
    static inline std::string StoreJson;
    // Declared but neither read nor written by the game, and never stored.
    static inline bool isAmazonBuild = false;
    static inline int SelectedJeep = 0;
    static inline std::array<int, 32> LevelsStars{};

    static void Load();
    static void Save();
    static void Quality(bool Save, int value);

    // The store the profile lives in; set at boot. Without one, Load and Save do nothing.
    static void bindStore(engine::KeyValueStore* store) { store_ = store; }
    static engine::KeyValueStore* store() { return store_; }
    // Back to the first-touch defaults (a fresh application), for tests.
    static void resetStatics();
    static std::string vehicleKey(int row, int column);

  private:
    static inline engine::KeyValueStore* store_ = nullptr;
};

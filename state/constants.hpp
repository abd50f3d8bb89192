/*
 * Gives other code price, reward and vehicle tables and name strings without needing an object,
 * next to five statics that change at run time. The tables are indexed from zero and operator[]
 * promises no range check, so callers must keep within each length. loadConfig replaces all three
 * addresses on every call, and resetStatics empties them while zeroing both ints, so a reset needs
 * another load before the addresses can be used.
 */
#pragma once
// Economy tables, menu and mode names and a few shared counters. The store-page, social-page and
// privacy-policy addresses are configuration values (see loadConfig), never written in code.
#include <array>
#include <string>

#include <nlohmann/json_fwd.hpp>

class Constants {
  public:
    static constexpr int levelsPerEpisode = 15;
    static constexpr int coinsOnVideoAd = 100;
    static constexpr int coinsRequiredForLevelUnlock = 100;
    static constexpr int coinsRequiredForWheelUnlock = 500;

    // The last entry is negative: handed unchanged to CoinBalances::change, -1 would take one
    // coin, or return false at a balance of zero, so index 6 cannot be paid like the others.
    static constexpr std::array<int, 7> RewardList{250, 500, 1000, 3000, 6000, 10000, -1};
    static constexpr std::array<int, 4> ModePrice{100, 5000, 8000, 600};
    // Indexed by row (0..4), then column (0..9). Rows are not interchangeable: column 0 differs in
    // each, and [3][4] is 2200 where the other rows hold 2000.
    static constexpr std::array<std::array<int, 10>, 5> VehicalPrice{{
        {800, 1200, 1600, 1800, 2000, 2600, 2800, 3300, 3800, 4000},
        {700, 1200, 1600, 1800, 2000, 2600, 2800, 3300, 3800, 4000},
        {900, 1200, 1600, 1800, 2000, 2600, 2800, 3300, 3800, 4000},
        {1100, 1200, 1600, 1700, 2200, 2600, 2800, 3300, 3800, 4000},
        {1200, 1200, 1600, 1800, 2000, 2600, 2800, 3300, 3800, 4000},
    }};
    // Eleven entries against ten in a VehicalPrice row: index 10 reads 100 here but is past the
    // end of a price row.
    static constexpr std::array<int, 11> JeepTopSpeed{20, 40, 60, 80, 60, 70, 80, 85, 90, 95, 100};
    static constexpr std::array<int, 11> JeepAcceleration{10, 20, 30, 45, 46, 77, 88, 65, 70, 60, 10};
    static constexpr std::array<int, 11> JeepHandling{50, 55, 65, 60, 75, 70, 72, 83, 85, 70, 30};
    static constexpr std::array<int, 16> Mission_Reward{600,   1200,  1800,  2500,  3700,  4000,
                                                        5300,  15500, 18000, 20000, 20500, 23000,
                                                        25000, 30500, 40500, 50500};

    // Being inline, this is one variable shared by every source file that includes the header.
    static inline int currentVehicalSelection = 0;
    static inline int cameraIndex = 0;

    // Menu names.
    static constexpr const char* HUD = "HUD";
    static constexpr const char* mainMenu = "MainMenu";
    static constexpr const char* levelComplete = "LevelComplete";
    // The text differs from the identifier here, as it does for noCoins ("NotEnoughCoins"), so
    // rename either one with care.
    static constexpr const char* levelCompleteSpinWheel = "GameComplete2";
    static constexpr const char* levelFail = "LevelFail";
    static constexpr const char* shop = "Shop";
    static constexpr const char* rewardWheel = "RewardWheel";
    static constexpr const char* setting = "Setting";
    static constexpr const char* noCoins = "NotEnoughCoins";
    static constexpr const char* noVideo = "NoVideo";
    static constexpr const char* levelSelection = "LevelSelection";
    static constexpr const char* randomPopup = "RandomPopup";
    static constexpr const char* coinsBar = "CoinsBar";
    static constexpr const char* Unlock = "Unlock";
    static constexpr const char* pause = "Pause";
    static constexpr const char* rate_us = "RateUS";
    static constexpr const char* loading = "Loading";
    static constexpr const char* DailyReward = "DailyReward";
    static constexpr const char* Instruction = "Instruction";
    static constexpr const char* InGameUI = "InGameUI";
    static constexpr const char* SelectionMenu = "SelectionMenu";
    static constexpr const char* ModeSelection = "ModeSelection";

    // Mode names.
    static constexpr const char* testMode = "testMode";
    static constexpr const char* OpenWorld = "OpenWorld";
    static constexpr const char* ChallengeYourself = "ChallengeYourself";
    static constexpr const char* JungleMode = "JungleMode";
    static constexpr const char* BeachMode = "BeachMode";
    static constexpr const char* DesertMode = "DesertMode";

    // Addresses opened by the rate-us, more-games and privacy-policy buttons (configuration values).
    static inline std::string rateUsURL;
    static inline std::string moreGamesURL;
    static inline std::string privacyPolicyURL;

    // Reads the "links" object of the configuration file ({"rateUs": ..., "moreGames": ...,
    // "privacyPolicy": ...}); keys that are missing leave the address empty.
    static void loadConfig(const nlohmann::json& config);
    static void resetStatics();
};

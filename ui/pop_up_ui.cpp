/*
 * Runs popups from two strings: the tag decides what happens when one is shown, and the button ID
 * decides what a press does. Pausing stops time and pauses the level separately, so Restart,
 * Resume and Next undo both. Finishing a level moves the saved challenge progress on, and Next
 * moves Variables::selectedLevel. The reward panel keeps the total given to Stats so that
 * payDoubleReward can add it to the coins once more; Stats therefore has to run first.
 */
#include "ui/pop_up_ui.hpp"

#include <cmath>

#include "ads/ads_caller.hpp"
#include "ads/rewarded_ads_controller.hpp"
#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "flow/game_manager.hpp"
#include "flow/player_levels.hpp"
#include "flow/references.hpp"
#include "state/coins.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "ui/coins_counter.hpp"
#include "ui/ui_manager.hpp"

namespace {
// Levels are numbered from 0, so the last index is one less than the count.
constexpr int kLastLevel = Constants::levelsPerEpisode - 1;

void setTimeScale(engine::Runtime& rt, float s) { rt.time().setTimeScale(s); }
// Separate from the time scale: setting one does not change the other.
void pauseLevel(bool val) {
    if (References::Instance) References::Instance->Pause(val);
}
}  // namespace

void PopUpUI::onEnable() {
    if (tag == "LevelComplete") {
        // Hidden after the last level only: shown again for every other level of the run.
        // A level of the player's own has no next one: Restart and Home lead on from it.
        if (NextButton)
            NextButton->setActive(Variables::selectedLevel < kLastLevel && !PlayerLevels::playing());
        // The placement is named before the interstitial is requested, so the request is made with
        // this popup's tag already in force. The other two branches keep the same order.
        AdsCaller::setPlacement(tag);
        AdsCaller::HideBanner();
        AdsCaller::ShowInterstitialAd();
        SetCurrentLevel();
    } else if (tag == "LevelFail") {
        AdsCaller::setPlacement(tag);
        AdsCaller::HideBanner();
        AdsCaller::ShowInterstitialAd();
        if (levelfailtext) levelfailtext->setText(failTip());
    } else if (tag == "Pause") {
        AdsCaller::setPlacement(tag);
        AdsCaller::HideBanner();
        AdsCaller::ShowInterstitialAd();
        // Of the three tags handled here, Pause alone stops time; the other two leave the time
        // scale as it is.
        setTimeScale(runtime(), 0);
        pauseLevel(true);
    }
    // Applies to any tag, including those without a branch above, and is skipped when the player
    // has music turned off.
    if (UserPrefs::isMusic)
        if (SoundsManager* s = SoundsManager::Instance()) s->muteMusicExceptEffectSource();
}

std::string PopUpUI::failTip() const {
    // The tip offers the machine the player just drove: the level's own in a challenge, the open
    // world's tow truck otherwise.
    bool challenge = GameManager::Instance &&
                     GameManager::Instance->_currentGameMode == GameManager::GameMode::ChallangeMode;
    int list =
        challenge ? vehicleListForLevel(Variables::selectedLevel) : static_cast<int>(VehicleList::Truck);
    std::string machine = machineNameOfList(list);
    // An empty name would leave the sentence unfinished, so a general word takes its place.
    if (machine.empty()) machine = "machine";
    return "If you are unable to finish the level, Buy a new stronger " + machine;
}

// Moves progress on when the level just finished is the furthest one reached: with both at 4 it
// becomes 5, while replaying level 2 leaves it at 4. The profile is saved in either case.
void PopUpUI::SetCurrentLevel() {
    if (PlayerLevels::playing()) return;  // a level of the player's own advances nothing
    bool challenge = GameManager::Instance &&
                     GameManager::Instance->_currentGameMode == GameManager::GameMode::ChallangeMode;
    if (challenge && UserPrefs::currentLevel_Challange == Variables::selectedLevel)
        UserPrefs::currentLevel_Challange += 1;
    UserPrefs::Save();
}

// Music and sound are restored separately, each only if its own preference is on, so leaving a
// popup does not override the player's settings.
void PopUpUI::unmute() {
    SoundsManager* s = SoundsManager::Instance();
    if (!s) return;
    if (UserPrefs::isMusic) s->UnMuteMusic();
    if (UserPrefs::isSound) s->UnMuteSound();
}

// The tap sound comes before the ID is examined, so an unknown ID still sounds but does nothing
// more.
void PopUpUI::OnButtonPress(const std::string& ID) {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
    GameManager* gm = GameManager::Instance.get();
    if (ID == "Restart") {
        // Time and the level's pause state are restored before the loading screen is requested, so
        // the restarted level does not inherit a stopped clock from the pause popup.
        setTimeScale(runtime(), 1);
        pauseLevel(false);
        AdsCaller::ShowBanner();
        if (References::Instance) References::Instance->ClearEveryThing();
        if (gm) gm->LoadLoadingScreen();
        unmute();
    } else if (ID == "Resume") {
        pauseLevel(false);
        AdsCaller::ShowBanner();
        setTimeScale(runtime(), 1);
        if (UIManager::instance) UIManager::instance->SwitchMenu("HUD");
        pauseLevel(false);
        unmute();
    } else if (ID == "Next") {
        pauseLevel(false);
        setTimeScale(runtime(), 1);
        // There is no level after the last one: "Next" then replays the way to the last.
        if (Variables::selectedLevel < kLastLevel) Variables::selectedLevel += 1;
        if (gm) gm->LoadVehicalSelectionMenu();
        unmute();
    } else if (ID == "WatchVideo") {
        // Hides the popup and restores the sound; pause state and time scale are not touched.
        object().setActive(false);
        unmute();
    } else if (ID == "levelCompleteNext") {
        if (UIManager::instance) UIManager::instance->SwitchMenu("GameComplete2");
    } else if (ID == "Home") {
        SoundsManager* s = SoundsManager::Instance();
        if (s) s->MuteMusic();
        if (gm) gm->SelectHomeScene();
        if (s) s->UnMuteMusic();
    } else if (ID == "Close") {
        pauseLevel(false);
        object().setActive(false);
    } else if (ID == "Policy") {
        if (UIManager::instance) UIManager::instance->OpenPrivacyPolicy();
    } else if (ID == "Enjoying" || ID == "EnjoyingClose") {
        // the rate popup's buttons: the tap sound is all they do here
    }
}

// Time is set running again unless an object tagged LevelExit is present, in which case the
// current scale stays.
void PopUpUI::ShowLevelCompletePopup() {
    if (!runtime().findWithTag("LevelExit")) setTimeScale(runtime(), 1);
    if (UIManager::instance) UIManager::instance->SwitchMenu("LevelComplete");
}

// Acts on tagged objects found in the runtime, not on this popup's own tag. The tests are
// independent, so several can apply in one press, and later ones see what earlier ones changed.
void PopUpUI::BackButton() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
    if (runtime().findWithTag("LevelExit")) OnButtonPress("Resume");
    if (runtime().findWithTag("Enjoying")) {
        OnButtonPress("Close");
        ShowLevelCompletePopup();
    }
    if (runtime().findWithTag("LevelSettings")) OnButtonPress("Close");
    if (runtime().findWithTag("LockedLevelScriptCoinVideo")) OnButtonPress("Close");
}

void PopUpUI::LoadNextLevel() {
    if (GameManager::Instance) GameManager::Instance->LoadLoadingScreen();
}

void PopUpUI::DoubleReward() {
    // Records what the video is for before it is shown, since the payment comes after it finishes.
    Variables::_rewardedAdType = Variables::RewardedType::DoubleReward;
    AdsCaller::setPlacement(tag);
    if (RewardedAdsController::Instance)
        RewardedAdsController::Instance->ShowRewarded();  // a finished video pays the reward again
    else
        runtime().log().error("DoubleReward: no RewardedAdsController");
}

// The multiplier affects the displayed texts alone: a TotalReward of 1000 with a multiplier of 2
// is shown as 2000, while total_ stays 1000. Clearing doubled_ makes the double reward available
// for the new level.
void levelcompleteReward::Stats(float coins, float time, float Reward, float TotalReward, float Boonus,
                                float multiplayer) {
    Coinearned(engine::formatGeneral(coins * multiplayer));
    TimeTaken(engine::formatGeneral(time * multiplayer));
    Levelreward(engine::formatGeneral(Reward * multiplayer));
    Totalreward(engine::formatGeneral(TotalReward * multiplayer));
    Bonus(engine::formatGeneral(Boonus * multiplayer));
    total_ = TotalReward;
    doubled_ = false;
}

void levelcompleteReward::payDoubleReward() {
    if (doubled_ || total_ <= 0) return;  // once per level, and only after the reward was paid
    // Raised before the coins are added, so a repeated call stops at the guard above.
    doubled_ = true;
    NotMultiplayed = true;
    const int before = CoinBalances::get(CoinBalance::Coins);
    // Coins are whole numbers, so the fraction is dropped: a total of 1250.7 adds 1250.
    CoinBalances::change(CoinBalance::Coins, static_cast<long long>(std::floor(total_)));
    // The counter receives the measured difference in the balance, so it follows what was really
    // added even if that differs from the amount requested.
    if (CoinsCounter::instance)
        CoinsCounter::instance->UpdateCoins(CoinBalances::get(CoinBalance::Coins) - before, true);
    Totalreward(engine::formatGeneral(total_ * 2));
}

// SetCurrentLevel, unmute and ShowLevelCompletePopup are left out, so they are reached through the
// methods above and not as named operations.
void PopUpUI::describe(engine::TypeBuilder<PopUpUI>& b) {
    GW_FIELD(b, tag);
    GW_FIELD(b, multiplayer).range(0, 1000);
    GW_FIELD(b, levelfailtext);
    GW_FIELD(b, NextButton);
    b.op("OnButtonPress", &PopUpUI::OnButtonPress);
    b.op("BackButton", &PopUpUI::BackButton);
    b.op("LoadNextLevel", &PopUpUI::LoadNextLevel);
    b.op("DoubleReward", &PopUpUI::DoubleReward);
}

void levelcompleteReward::describe(engine::TypeBuilder<levelcompleteReward>& b) {
    GW_FIELD(b, coinearned);
    GW_FIELD(b, timetaken);
    GW_FIELD(b, levelreward);
    GW_FIELD(b, totalreward);
    GW_FIELD(b, bonus);
    GW_FIELD(b, DoubleMuliplayer);
    GW_FIELD(b, NotMultiplayed);
}

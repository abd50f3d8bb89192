/*
 * Shows a rewarded video when one is loaded and pays the player once it has been watched.
 * ShowRewardedAd tests the ads switch and the loaded state, then hands over to AdMob_Zentrik.
 * RewardedAdWatched is static and picks the payment from Variables::_rewardedAdType alone, so that
 * variable must hold the video's purpose by the time the payment runs.
 */
#include "ads/rewarded_ads_controller.hpp"

#include "ads/ads_ids_zentrik.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "flow/coins_trace.hpp"
#include "flow/data_base.hpp"
#include "flow/game_context.hpp"
#include "flow/game_manager.hpp"
#include "flow/variables.hpp"
#include "ui/coins_counter.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/ui_manager.hpp"

void RewardedAdsController::awake() {
    runtime().dontDestroyOnLoad(&object());
    // The first controller to wake keeps the slot; a later copy leaves it alone, so callers go on
    // reaching the same object.
    if (!Instance) Instance = this;
}

void RewardedAdsController::onDestroy() {
    // A duplicate's destruction must not cut callers off from the controller that holds the slot.
    if (Instance == this) Instance.reset();
}

bool RewardedAdsController::IsRewardedAdAvailable() const {
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    return a && a->rewardedLoaded();
}

void RewardedAdsController::ShowRewardedAd() {
    // With ads switched off the request ends silently: no video, no NoVideo menu, no log line.
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    // The loaded state is tested here too, so a caller need not ask IsRewardedAdAvailable first.
    if (a && a->rewardedLoaded()) {
        a->ShowRewardedAdmob();
        return;
    }
    if (UIManager::instance) UIManager::instance->SubMenu("NoVideo");
    runtime().log().info("add not avalible");
}

void RewardedAdsController::describe(engine::TypeBuilder<RewardedAdsController>& b) {
    b.op("ShowRewarded", &RewardedAdsController::ShowRewarded);
    b.op("ShowRewardedAd", &RewardedAdsController::ShowRewardedAd);
}

void Data_Zentrik::start() { runtime().dontDestroyOnLoad(&object()); }

void Data_Zentrik::RewardedAdWatched() {
    // May be null, so each use below tests it; the balance is changed and saved without it.
    engine::Runtime* rt = GameContext::runtime();
    DataBase& db = DataBase::shared();
    switch (Variables::_rewardedAdType) {
        case Variables::RewardedType::LEVELUNLOCK: {
            bool challenge = GameManager::Instance &&
                             GameManager::Instance->_currentGameMode == GameManager::GameMode::ChallangeMode;
            // The limit is tested before the increment: 13 becomes 14 and is saved, while 14 stays
            // as it is, so this path never raises the count past 14.
            if (challenge && db._data.UnlockLevels <= 13) {
                db._data.UnlockLevels += 1;
                db.SaveDataToJson();
            }
            if (UIManager::instance) UIManager::instance->SwitchMenu("LevelSelection");
            break;
        }
        case Variables::RewardedType::COINS: {
            int old = db._data.Coins;
            // With 250 coins the balance becomes 1250, traced as a change from 250. It is saved
            // before any effect or counter runs, so the display only follows a balance already
            // stored.
            db._data.Coins = old + kVideoCoins;
            traceCoinsChanged("Coins", old, db._data.Coins);
            db.SaveDataToJson();
            if (UIManager::instance) UIManager::instance->PlayCoinEffect();
            if (CoinsCounter* counter = rt ? rt->findObjectOfType<CoinsCounter>() : nullptr)
                counter->UpdateCoins(kVideoCoins, true);  // counts the display up to the new balance
            if (rt) rt->log().info("Rewarded-Ad Watched");
            break;
        }
        case Variables::RewardedType::DoubleReward: {
            if (UIManager::instance) UIManager::instance->PlayCoinEffect();
            if (rt) rt->log().info("Double Reward");
            // The level's reward once more, as the popup shows it.
            levelcompleteReward* r = rt ? rt->findObjectOfType<levelcompleteReward>() : nullptr;
            if (r)
                r->payDoubleReward();
            else if (rt)
                rt->log().error("Double Reward: no levelcompleteReward in the scene; nothing paid");
            break;
        }
        case Variables::RewardedType::REVIVE:
        case Variables::RewardedType::PLAYERUNLOCK:
            break;
    }
}

void Data_Zentrik::describe(engine::TypeBuilder<Data_Zentrik>&) {}

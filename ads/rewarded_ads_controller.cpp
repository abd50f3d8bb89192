/*
 * Offers rewarded videos and pays for them once watched. RewardedAdsController stores an optional
 * callback and starts the video; the provider's reward event then reaches
 * Data_Zentrik::RewardedAdWatched, which pays by Variables::_rewardedAdType and runs the callback
 * last. The type must therefore be set before the video is shown.
 */
#include "ads/rewarded_ads_controller.hpp"

#include "ads/ads_ids_zentrik.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "flow/game_manager.hpp"
#include "state/coins.hpp"
#include "state/data_base.hpp"
#include "state/game_context.hpp"
#include "state/game_menus.hpp"
#include "state/variables.hpp"

void RewardedAdsController::awake() {
    runtime().dontDestroyOnLoad(&object());
    if (!Instance) Instance = this;
}

void RewardedAdsController::onDestroy() {
    if (Instance == this) Instance.reset();
}

bool RewardedAdsController::IsRewardedAdAvailable() const {
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    return a && a->rewardedLoaded();
}

void RewardedAdsController::ShowRewardedAd() {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    // Tested here as well as in ShowRewardedAdmob, because only this side can tell the player,
    // through the NoVideo menu, that there is nothing to watch.
    if (a && a->rewardedLoaded()) {
        a->ShowRewardedAdmob();
        return;
    }
    if (GameMenus* menus = GameMenus::current()) menus->SubMenu("NoVideo");
    runtime().log().info("add not avalible");
}

void RewardedAdsController::ShowRewardedThen(std::function<void()> onWatched) {
    // Stored before the show, so it is in place whenever the reward event arrives.
    Data_Zentrik::setOnWatched(std::move(onWatched));
    ShowRewardedAd();
    // Nothing showing now (no video loaded, or ads off): nothing may pay this later.
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    if (!(a && a->rewardedShowing())) Data_Zentrik::RewardedAdClosed();
}

void RewardedAdsController::describe(engine::TypeBuilder<RewardedAdsController>& b) {
    b.op("ShowRewarded", &RewardedAdsController::ShowRewarded);
    b.op("ShowRewardedAd", &RewardedAdsController::ShowRewardedAd);
}

void Data_Zentrik::start() { runtime().dontDestroyOnLoad(&object()); }

void Data_Zentrik::RewardedAdWatched() {
    // May be null, so each log call below tests it; the payments do not depend on it.
    engine::Runtime* rt = GameContext::runtime();
    DataBase& db = DataBase::shared();
    switch (Variables::_rewardedAdType) {
        case Variables::RewardedType::LEVELUNLOCK: {
            bool challenge = GameManager::Instance &&
                             GameManager::Instance->_currentGameMode == GameManager::GameMode::ChallangeMode;
            // Unlocks one level, and only in challenge mode: 13 becomes 14, and 14 stays. The file
            // is saved only when the number changed.
            if (challenge && db._data.UnlockLevels <= 13) {
                db._data.UnlockLevels += 1;
                db.SaveDataToJson();
            }
            if (GameMenus* menus = GameMenus::current()) menus->SwitchMenu("LevelSelection");
            break;
        }
        case Variables::RewardedType::COINS: {
            // The balance changes before the menus are asked for, so the coins are paid even when
            // no menu is present.
            CoinBalances::change(CoinBalance::Coins, kVideoCoins);
            if (GameMenus* menus = GameMenus::current()) menus->PlayCoinEffect();
            // The display counts up to the new balance.
            if (GameMenus* menus = GameMenus::current()) menus->countCoins(kVideoCoins, true);
            if (rt) rt->log().info("Rewarded-Ad Watched");
            break;
        }
        case Variables::RewardedType::DoubleReward: {
            if (GameMenus* menus = GameMenus::current()) menus->PlayCoinEffect();
            if (rt) rt->log().info("Double Reward");
            // The level's reward once more, as the popup shows it.
            GameMenus* menus = GameMenus::current();
            if (!(menus && menus->payDoubleReward()) && rt)
                rt->log().error("Double Reward: no levelcompleteReward in the scene; nothing paid");
            break;
        }
        // Nothing is paid here for these two; only the stored callback, if there is one, acts for
        // them.
        case Variables::RewardedType::REVIVE:
        case Variables::RewardedType::PLAYERUNLOCK:
            break;
    }
    if (onWatched_) {
        // Moved out and cleared before the call, so it runs once and may itself store a new
        // callback without losing it.
        auto then = std::move(onWatched_);
        onWatched_ = nullptr;
        then();
    }
}

void Data_Zentrik::describe(engine::TypeBuilder<Data_Zentrik>&) {}

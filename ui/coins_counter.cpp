/*
 * Keeps two balance texts current. The total is compared with UserPrefs every frame, while the
 * spendable coins are written on enabling and then by the counting routine that the public
 * UpdateCoins starts. That routine animates the text and leaves the stored balance alone.
 */
#include "ui/coins_counter.hpp"

#include <algorithm>
#include <charconv>

#include "ads/rewarded_ads_controller.hpp"
#include "engine/core/registration.hpp"
#include "state/coins.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"

void CoinsCounter::awake() { instance = this; }

void CoinsCounter::onEnable() {
    UpdateCoins(std::to_string(DataBase::shared()._data.Coins));
    showTotalCoins();
}

void CoinsCounter::update() {
    if (shownTotal_ != UserPrefs::totalCoins) showTotalCoins();
}

void CoinsCounter::showTotalCoins() {
    shownTotal_ = UserPrefs::totalCoins;
    if (totalCoinsText) totalCoinsText->setText(std::to_string(shownTotal_));
}

void CoinsCounter::UpdateCoins(const std::string& coins) {
    if (coinsText) coinsText->setText(coins);
}

// The number is the amount of the change, not the new balance; inc picks the direction.
void CoinsCounter::UpdateCoins(int coins, bool inc) { startRoutine(countCoins(coins, inc)); }

engine::Routine CoinsCounter::countCoins(int coins, bool inc) {
    // Counts from what is on screen, so two counts running at once add up.
    int shown = 0;
    if (coinsText) {
        const std::string& t = coinsText->text;
        // Text that does not start with a number counts from 0.
        if (std::from_chars(t.data(), t.data() + t.size(), shown).ec != std::errc()) shown = 0;
    }
    this_coins = shown;
    co_await engine::nextFrame();
    // An amount of 30 takes three steps, zero or less none; the long long counter cannot overflow
    // near the largest int.
    for (long long i = 0; i < coins; i += 10) {
        // Never past a balance there can be: the largest one at the top, none below zero.
        this_coins = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(this_coins) + (inc ? 10 : -10), 0, kMaxCoins));
        UpdateCoins(std::to_string(this_coins));
        co_await engine::seconds(0.01);
    }
}

void CoinsCounter::WatchVideoCoins() {
    // Set before ShowRewarded, so the type is already in place when that call runs.
    Variables::_rewardedAdType = Variables::RewardedType::COINS;
    if (RewardedAdsController::Instance) RewardedAdsController::Instance->ShowRewarded();
}

void CoinsCounter::describe(engine::TypeBuilder<CoinsCounter>& b) {
    GW_FIELD(b, coinsText);
    GW_FIELD(b, totalCoinsText);
    b.op("WatchVideoCoins", &CoinsCounter::WatchVideoCoins);
}

#include "ui/reward_wheel.hpp"

#include <algorithm>
#include <climits>

#include "ads/rewarded_ads_controller.hpp"
#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/physics/collider_2d.hpp"
#include "state/coins.hpp"
#include "state/data_base.hpp"
#include "state/variables.hpp"
#include "ui/auto_rotate.hpp"
#include "ui/coins_counter.hpp"
#include "ui/ui_manager.hpp"

namespace {
void show(engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void RewardWheel::start() {
    show(TapToStop, false);
    show(TapToRotate, true);
}

// Without rearmOnShow the wheel keeps its state when hidden and shown again. Otherwise the spin is
// stopped before Reward resets the counter, so the next tap starts a fresh spin.
void RewardWheel::onEnable() {
    if (!rearmOnShow) return;
    if (auto* spin = getComponent<AutoRotate>()) spin->SetRotate(false);
    Reward();
    show(TapToStop, false);
}

void RewardWheel::onTriggerEnter2D(engine::Collider2D& other) {
    auto* v = other.object().getComponent<RewardValue>();
    if (!v) return;  // not a segment: the multiplier stays
    int m = v->multiplierValue;
    if (m < 0) {
        runtime().log().warning("Wheel segment " + other.object().name() +
                                " has a negative multiplier; 0 is used");
        m = 0;
    }
    // Each segment overwrites the one before. Until the first contact the multiplier is 0, and so
    // would be the payout.
    rewardMultiplier = m;
}

void RewardWheel::Tap() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();  // the hub's button
    auto* spin = getComponent<AutoRotate>();
    if (!spin)
        return runtime().log().error("RewardWheel on " + object().name() + " has no AutoRotate beside it");
    if (spin->iteration == 0) {
        spin->SetRotate(true);
        spin->IncreaseIteration();
        DisbleTaptoRotate();
    } else if (spin->iteration == 1) {
        // The spin is stopped before the payout reads the multiplier.
        spin->SetRotate(false);
        spin->IncreaseIteration();
        OnRewardWheelClick();
    }
}

void RewardWheel::DisbleTaptoRotate() {
    show(TapToRotate, false);
    show(TapToStop, true);
}

void RewardWheel::OnRewardWheelClick() {
    show(TapToStop, false);
    show(watchVideoToRotateAgain, true);
    // Worked out wide and never below nothing, so no multiplier can wrap it or take coins away.
    const long long payout = std::max(0LL, static_cast<long long>(levelReward) * rewardMultiplier);
    reward = static_cast<int>(std::min<long long>(payout, INT_MAX));
    // The count runs on the top bar: after a level it is hidden, so the wheel shows it first, while it
    // still shows the balance before the payout it then counts up from.
    if (UIManager::instance) UIManager::instance->setTopBar(true);
    CoinBalances::change(CoinBalance::Coins, payout);  // the payout is kept the moment it is made
    if (CoinsCounter::instance) CoinsCounter::instance->UpdateCoins(reward, true);
}

// Makes the wheel ready for another spin; the last reward and multiplier stay readable.
void RewardWheel::Reward() {
    if (auto* spin = getComponent<AutoRotate>()) spin->iteration = 0;
    show(TapToRotate, true);
    show(watchVideoToRotateAgain, false);
}

void RewardWheel::WatchVideo() {
    if (!RewardedAdsController::Instance) return;
    // The video buys another spin and nothing else: a purpose left from an earlier video (the coin
    // video's, the double reward's) must not pay a second time here.
    Variables::_rewardedAdType = Variables::RewardedType::REVIVE;
    engine::Ref<RewardWheel> self = this;
    RewardedAdsController::Instance->ShowRewardedThen([self] {
        if (self) self->Reward();
    });
}

void RewardValue::describe(engine::TypeBuilder<RewardValue>& b) {
    GW_FIELD(b, multiplierValue).range(0, 1000);
}

void RewardWheel::describe(engine::TypeBuilder<RewardWheel>& b) {
    GW_FIELD(b, TapToStop);
    GW_FIELD(b, TapToRotate);
    GW_FIELD(b, watchVideoToRotateAgain);
    GW_FIELD(b, rearmOnShow);
    b.op("Tap", &RewardWheel::Tap);
    b.op("DisbleTaptoRotate", &RewardWheel::DisbleTaptoRotate);
    b.op("OnRewardWheelClick", &RewardWheel::OnRewardWheelClick);
    b.op("Reward", &RewardWheel::Reward);
    b.op("WatchVideo", &RewardWheel::WatchVideo);
}

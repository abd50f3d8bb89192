/*
 * Decides whether a daily reward is due, marks the strip of day tiles to match and pays the coins
 * on a claim. The two components sit on one object and find each other through getComponent: the
 * timer owns the clock and the claim count, the strip draws and pays. A claim goes from
 * CollectReward to ClaimReward, back to setPrize, and then into the saved profile before
 * CheckReward redraws the tiles. LAST_REWARD and LAST_REWARD_TIME carry the state between
 * showings. Checks and claims are refused until onEnable has had a good clock reading.
 */
#include "ui/off_road_daily_reward.hpp"

#include <cmath>
#include <cstdlib>

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/services/clock.hpp"
#include "engine/ui/button.hpp"
#include "state/coins.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "ui/coins_counter.hpp"
#include "ui/ui_manager.hpp"

namespace {
// Taken from the reward table, so wrapping and clamping follow its length.
constexpr int kDays = static_cast<int>(Constants::RewardList.size());

// With setClaimed false the tick is left untouched, which lets setDay change buttons and selection
// without wiping what alreadyClaimed drew.
void dayState(engine::SceneObject* day, bool interactable, bool selected, bool claimed, bool setClaimed) {
    if (!day) return;
    if (auto* b = day->getComponent<engine::Button>()) b->setInteractable(interactable);
    if (engine::SceneObject* s = day->findChild("Selection")) s->setActive(selected);
    if (setClaimed)
        if (engine::SceneObject* c = day->findChild("Claimed")) c->setActive(claimed);
}
}  // namespace

// Closes the whole strip first, then opens one tile. An index outside it, such as -1, leaves no
// tile open.
void OffRoadDailyReward::setDay(int current) {
    for (size_t i = 0; i < Days.size(); ++i) dayState(Days[i].get(), false, false, false, false);
    if (current >= 0 && current < static_cast<int>(Days.size()))
        dayState(Days[static_cast<size_t>(current)].get(), true, true, false, false);
}

// dayoff is the last claimed index, inclusive: 2 ticks tiles 0 to 2, and -1 clears every tick.
// Tiles beyond it lose their tick but keep their button and selection state, which setDay
// controls.
void OffRoadDailyReward::alreadyClaimed(int dayoff) {
    // Ticks belong to this round of the strip only.
    for (size_t i = 0; i < Days.size(); ++i) {
        const bool claimed = static_cast<int>(i) <= dayoff;
        if (engine::SceneObject* c = Days[i] ? Days[i]->findChild("Claimed") : nullptr) c->setActive(claimed);
        if (claimed) dayState(Days[i].get(), false, false, true, true);
    }
}

// Pays for the index in Day, which ClaimReward sets just before calling. An index below the strip
// becomes 0 and one past its end becomes the last day.
void OffRoadDailyReward::setPrize() {
    int day = Day;
    if (day < 0 || day >= kDays) {
        int clamped = day < 0 ? 0 : kDays - 1;
        runtime().log().warning("Daily reward day " + std::to_string(day) + " is outside the strip; " +
                                std::to_string(clamped) + " is used");
        day = clamped;
    }
    const int prize = Constants::RewardList[static_cast<size_t>(day)];
    if (prize > 0) AddCoins(prize);  // the last day's prize is not coins
}

void OffRoadDailyReward::AddCoins(int amount) {
    CoinBalances::change(CoinBalance::Coins, amount);
    if (CoinsCounter::instance) CoinsCounter::instance->UpdateCoins(amount, true);
}

// Adds no coins itself: the timer decides whether a claim is due and calls back into setPrize.
void OffRoadDailyReward::CollectReward() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();  // the day tiles' button
    runtime().log().info("Rewarded");
    if (auto* timer = getComponent<DailyRewardTimer>())
        timer->ClaimReward();
    else
        runtime().log().error("OffRoadDailyReward on " + object().name() +
                              " has no DailyRewardTimer beside it");
    if (UIManager::instance) UIManager::instance->SwitchMenu(Constants::mainMenu);
    if (RewardImage) RewardImage->setActive(false);
    if (UIManager::instance) UIManager::instance->PlayCoinEffect();
}

// The count keeps growing while the index wraps: with seven days, 6 claims give 6, 7 give 0 and 9
// give 2. Negatives are handled apart because C++'s % would return a negative index.
int DailyRewardTimer::dayIndex(int claims) { return claims < 0 ? 0 : claims % kDays; }

OffRoadDailyReward* DailyRewardTimer::reward() { return getComponent<OffRoadDailyReward>(); }

void DailyRewardTimer::onEnable() {
    // Every showing reads the profile and the clock again: the date may have moved since the last one.
    UserPrefs::Load();
    // Lowered first, so that a failed reading below leaves update, CheckReward and ClaimReward
    // switched off.
    clockReady_ = false;
    fraction_ = 0;
    OffRoadDailyReward* r = reward();
    auto* clock = runtime().system<engine::ClockService>();
    engine::ClockReading now =
        clock ? clock->now() : engine::ClockReading{false, 0, "there is no clock service"};
    if (!now.ok) {
        runtime().log().warning("The daily reward is not offered: " + now.error);
        isRewardAvailable_ = 0;
        if (r) {
            r->setDay(-1);
            if (r->RewardImage) r->RewardImage->setActive(false);
        }
        return;
    }
    currentTime_ = now.local - now.local % 60;  // whole minutes, as claims are stored
    // Must be set before CheckReward, which otherwise returns at once.
    clockReady_ = true;
    CheckReward();
}

// Uses unscaled time, so a paused game does not stop the clock. Whole seconds move to the integer
// and the rest is kept: 0.7 plus 0.5 adds 1 second and carries about 0.2.
void DailyRewardTimer::update() {
    if (!clockReady_) return;
    fraction_ += runtime().time().unscaledDelta();
    const double whole = std::floor(fraction_);
    currentTime_ += static_cast<int64_t>(whole);
    fraction_ -= whole;
}

// A reward is due when no claim is recorded, when the recorded time is unreadable, or when at
// least one full day has passed. Otherwise the strip is closed and shows past claims.
void DailyRewardTimer::CheckReward() {
    if (!clockReady_) return;
    OffRoadDailyReward* r = reward();
    if (UserPrefs::LAST_REWARD < 0) {
        runtime().log().warning("LAST_REWARD " + std::to_string(UserPrefs::LAST_REWARD) +
                                " is negative; 0 is used");
        UserPrefs::LAST_REWARD = 0;
    }
    claimCount_ = UserPrefs::LAST_REWARD;
    auto offer = [&] {
        isRewardAvailable_ = 1;
        if (!r) return;
        // With 9 claims the index is 2: tiles 0 and 1 are ticked and tile 2 opens. With 7 it is 0,
        // so passing -1 clears the finished round.
        r->alreadyClaimed(dayIndex(claimCount_) - 1);
        r->setDay(dayIndex(claimCount_));
        if (r->RewardImage) r->RewardImage->setActive(true);
    };
    // No recorded time means a first claim, so any stored count is discarded and the strip starts
    // at day 0.
    if (UserPrefs::LAST_REWARD_TIME.empty()) {
        isRewardAvailable_ = 1;
        claimCount_ = 0;
        UserPrefs::LAST_REWARD = 0;
        UserPrefs::Save();
        if (r) {
            r->alreadyClaimed(-1);
            if (r->RewardImage) r->RewardImage->setActive(true);
            r->setDay(0);
        }
        return;
    }
    std::optional<int64_t> last = engine::ClockService::parse(UserPrefs::LAST_REWARD_TIME);
    if (!last) {
        // A claim time nobody can read must not lock the player out for good.
        runtime().log().warning("The last daily claim time \"" + UserPrefs::LAST_REWARD_TIME +
                                "\" cannot be read; the reward counts as available");
        return offer();
    }
    const int64_t elapsed = currentTime_ - *last;
    // Integer division counts full 24-hour spans since the claim, not midnights: 86,340 seconds is
    // 23 hours and no day, 86,400 is 24 hours and one day.
    const int64_t hours = elapsed / 3600;
    runtime().log().info("Last claim was " + std::to_string(hours) + " hours ago.");
    // A clock moved back before the last claim pays nothing until it is past that claim again.
    const int64_t days = testDayOffset + (elapsed > 0 ? hours / 24 : 0);
    // Missed days cost nothing: after five days the next tile is offered, just as after one.
    if (days >= 1) return offer();
    isRewardAvailable_ = 0;
    if (!r) return;
    if (claimCount_ > 0) {
        r->setDay(-1);
        // Index of the latest claim, not the next one: after 7 claims it is 6, so the full strip
        // stays ticked until the next offer starts a new round.
        r->alreadyClaimed(dayIndex(claimCount_ - 1));
    } else {
        r->setDay(-1);
        r->alreadyClaimed(-1);
    }
    if (r->RewardImage) r->RewardImage->setActive(false);
}

bool DailyRewardTimer::ClaimReward() {
    if (!clockReady_) {
        runtime().log().warning("The daily reward cannot be claimed without the date");
        return false;
    }
    bool paid = false;
    if (isRewardAvailable_ == 1) {
        // Lowered before paying, so the same offer cannot be paid again.
        isRewardAvailable_ = 0;
        // The day offered is the day paid.
        if (OffRoadDailyReward* r = reward()) {
            r->Day = dayIndex(claimCount_);
            // Coins first, then the claim: a kill between the two writes can pay a day twice but never
            // loses one.
            r->setPrize();
        }
        UserPrefs::LAST_REWARD = claimCount_ + 1;
        UserPrefs::LAST_REWARD_TIME = engine::ClockService::format(currentTime_ - currentTime_ % 60);
        UserPrefs::Save();
        paid = true;
    } else {
        runtime().log().error("Error! The player is trying to claim the same reward twice.");
    }
    // The time just stored is less than a minute behind currentTime_, so with testDayOffset at 0
    // this finds nothing due and closes the strip with the new tick on it.
    CheckReward();
    return paid;
}

void OffRoadDailyReward::describe(engine::TypeBuilder<OffRoadDailyReward>& b) {
    GW_FIELD(b, Days);
    GW_FIELD(b, Day);
    GW_FIELD(b, RewardImage);
    GW_FIELD(b, rewardText);
    b.op("CollectReward", &OffRoadDailyReward::CollectReward);
    b.op("setDay", &OffRoadDailyReward::setDay);
    b.op("alreadyClaimed", &OffRoadDailyReward::alreadyClaimed);
    b.op("setPrize", &OffRoadDailyReward::setPrize);
}

// ClaimReward is not exposed by name here; the strip's CollectReward is the operation that leads
// to it.
void DailyRewardTimer::describe(engine::TypeBuilder<DailyRewardTimer>& b) {
    GW_FIELD(b, testDayOffset).range(-36500, 36500);
    b.op("CheckReward", &DailyRewardTimer::CheckReward);
}

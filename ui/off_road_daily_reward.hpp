#pragma once
// The seven-day daily reward: a strip of day buttons, the claim button, and the timer that reads the wall
// clock and the last claim to decide whether a reward is due.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class OffRoadDailyReward : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<OffRoadDailyReward>& b);
    std::vector<engine::Ref<engine::SceneObject>> Days;
    int Day = 0;
    engine::Ref<engine::SceneObject> RewardImage;
    std::vector<std::string> rewardText{"250", "500", "1000", "3000", "6000", "10000", "RangeRover"};

    void CollectReward();
    void setDay(int current);
    void alreadyClaimed(int dayoff);
    void setPrize();

  private:
    void AddCoins(int amount);
};

class DailyRewardTimer : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<DailyRewardTimer>& b);
    // Whole days added to the time since the last claim (for trying the strip out); normally 0.
    int testDayOffset = 0;

    void onEnable() override;
    void update() override;

    // The check: whether a reward is due and which day the strip offers.
    void CheckReward();
    // The claim: records it and pays the day claimed when one is due. True when it paid.
    bool ClaimReward();

    bool clockReady() const { return clockReady_; }
    int isRewardAvailable() const { return isRewardAvailable_; }
    int claimCount() const { return claimCount_; }
    // The strip's index of the day a claim count stands for: the strip starts over after seven days.
    static int dayIndex(int claims);

  private:
    OffRoadDailyReward* reward();

    bool clockReady_ = false;
    int64_t currentTime_ = 0;  // local seconds, advanced by the real frame time
    double fraction_ = 0;      // part of a second not yet added
    int isRewardAvailable_ = 0;
    int claimCount_ = 0;
};

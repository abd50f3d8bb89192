#pragma once
// The reward wheel: a tap starts the spinner, a second tap stops it, and the segment it met last
// multiplies the base reward paid into the spendable coins.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class AutoRotate;

class RewardValue : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<RewardValue>& b);
    int multiplierValue = 1;
};

class RewardWheel : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<RewardWheel>& b);
    engine::Ref<engine::SceneObject> TapToStop;
    engine::Ref<engine::SceneObject> TapToRotate;
    engine::Ref<engine::SceneObject> watchVideoToRotateAgain;
    // The wheel after a finished level offers a new spin each time it is shown.
    bool rearmOnShow = false;

    void start() override;
    void onEnable() override;
    void onTriggerEnter2D(engine::Collider2D& other) override;

    // The wheel button: the first tap spins, the second stops and pays, later ones wait for Reward().
    void Tap();
    void DisbleTaptoRotate();
    void OnRewardWheelClick();
    void Reward();
    void WatchVideo();

    int lastReward() const { return reward; }
    int multiplier() const { return rewardMultiplier; }

  private:
    int levelReward = 50;
    int reward = 0;
    int rewardMultiplier = 0;
};

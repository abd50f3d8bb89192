#pragma once
// Rewarded videos: the entry point the video buttons call, and the payment a finished video earns.
#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

class RewardedAdsController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<RewardedAdsController>& b);
    static inline engine::Ref<RewardedAdsController> Instance;

    void awake() override;
    void onDestroy() override;
    void ShowRewarded() { ShowRewardedAd(); }
    void ShowRewardedAd();
    // A video whose reward is what the caller does once it has been watched (the wheel's new spin),
    // besides whatever the current purpose pays. Dropped when no video shows or it closes unwatched.
    void ShowRewardedThen(std::function<void()> onWatched);
    bool IsRewardedAdAvailable() const;
    static void resetStatics() { Instance.reset(); }
};

class Data_Zentrik : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Data_Zentrik>& b);
    void start() override;
    // Pays what the finished video was for (Variables::_rewardedAdType); every balance it changes is
    // saved at once.
    static void RewardedAdWatched();
    // The video shown closed: a reward it did not earn is not kept for the next one.
    static void RewardedAdClosed() { onWatched_ = nullptr; }
    static void setOnWatched(std::function<void()> f) { onWatched_ = std::move(f); }
    static void resetStatics() { onWatched_ = nullptr; }
    static constexpr int kVideoCoins = 1000;

  private:
    static inline std::function<void()> onWatched_;
};

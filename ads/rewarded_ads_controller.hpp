#pragma once
// Rewarded videos: the entry point the video buttons call, and the payment a finished video earns.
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
    static constexpr int kVideoCoins = 1000;
};

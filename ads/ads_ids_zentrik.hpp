#pragma once
// The advert configuration holder with its device-maker rule, and the one component that talks to the
// ads provider. Provider calls wait for a short start-up delay and then run on the main thread, never
// inside the call that asked for them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class LocalAdProvider;
enum class AdKind;
struct AdEvents;
}  // namespace engine

enum class BannerPosition : int {
    Bottom = 0,
    Top = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
enum class BannerSize : int {
    Banner = 0,
    SmartBanner = 1,
    MediumRectangle = 2,
    IABBanner = 3,
    Leaderboard = 4,
    Adaptive = 5
};

class AdMob_Zentrik;

class AdsIds_Zentrik : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<AdsIds_Zentrik>& b);
    BannerPosition bannerPosition = BannerPosition::Bottom;
    BannerSize bannerSize = BannerSize::Banner;
    // Left empty in content: filled from the configuration's "ads" section.
    std::string adAppId, adMobBanner, adMobInterstitial, adMobRewarded, adMobNative;
    std::string unityId, appLovinId;  // services the game does not call
    engine::Ref<AdMob_Zentrik> admob;
    bool CheckHuwaieDevice = true;

    static inline bool startAd = false;
    static inline int adsCount = 0;
    static inline int AdPriority0 = 0, AdPriority1 = 1, AdPriority2 = 2, AdPriority3 = 3, AdPriority4 = 4;
    static inline bool CheckForHuwaieDevice = false;
    static inline bool IsHuwaieDevice = false;

    // Ads are off on this device: the maker rule applies and matched.
    static bool adsSwitchedOff() { return CheckForHuwaieDevice && IsHuwaieDevice; }
    // Whether a device model names one of the excluded makers.
    static bool excludedMaker(std::string model);
    static void resetStatics();

    void awake() override;
};

class AdMob_Zentrik : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<AdMob_Zentrik>& b);
    static inline engine::Ref<AdMob_Zentrik> Instance;

    std::string bannerID, interstitialID, appId, rewardedAdID;
    std::string nativeAdID;  // only the developer test screen asks for native ads
    BannerSize bannerSize = BannerSize::Banner;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    // Where the next request or show is made from (a menu or popup name), for the trace.
    std::string placement = "Startup";
    // The provider's current ads (handles; 0: none), each replaced on every request.
    uint64_t rewardedAd = 0;
    uint64_t nativeAd = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    bool IsInterstitialReady();
    void ShowInterstitial();
    void ShowRewardedAdmob();
    void CreateAndLoadRewardedAd();
    void RequestNativeAd();
    bool rewardedLoaded() const;
    // A rewarded video is on screen, its reward still to come.
    bool rewardedShowing() const;
    // The start-up delay is over and queued requests have run.
    bool ready() const { return heavyAdsMethod.done; }

    static void resetStatics() { Instance.reset(); }
    const std::string& OutputMessage() const { return outputMessage; }
    void OutputMessage(std::string m) { outputMessage = std::move(m); }

    struct AdSize {
        int width = 320, height = 50;
    };
    // Computed at start-up from bannerSize and bannerPosition.
    const AdSize& size() const { return adSize; }

  private:
    // Asks the provider for an ad of `kind` at the current placement once the start-up delay is over;
    // `events` builds its handlers then. Nothing when ads are off on this device.
    void requestAd(engine::AdKind kind, std::function<engine::AdEvents()> events);
    void requestInterstitial();
    // Runs `body` on the main thread once the start-up delay is over, after every body queued before.
    void defer(std::function<void()> body);
    engine::LocalAdProvider* provider();
    // The start-up delay every provider call waits for: done once the worker's sleep is over; until
    // then request bodies wait here, in the order asked.
    struct DeferredTask {
        bool done = false;
        std::vector<std::function<void()>> waiting;
    };
    uint64_t bannerView = 0;
    uint64_t interstitial = 0;
    std::string outputMessage;
    AdSize adSize;
    BannerPosition adPosition = BannerPosition::Bottom;
    DeferredTask heavyAdsMethod;
};

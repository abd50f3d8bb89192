#include "ads/ads_ids_zentrik.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "ads/rewarded_ads_controller.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/render/render_system.hpp"
#include "engine/services/ad_provider.hpp"
#include "engine/services/background_work.hpp"

namespace {
constexpr auto kStartupDelay = std::chrono::milliseconds(100);
}

bool AdsIds_Zentrik::excludedMaker(std::string model) {
    std::transform(model.begin(), model.end(), model.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return model.find("huawei") != std::string::npos || model.find("honor") != std::string::npos;
}

void AdsIds_Zentrik::resetStatics() {
    startAd = false;
    adsCount = 0;
    AdPriority0 = 0, AdPriority1 = 1, AdPriority2 = 2, AdPriority3 = 3, AdPriority4 = 4;
    CheckForHuwaieDevice = false;
    IsHuwaieDevice = false;
}

void AdsIds_Zentrik::awake() {
    CheckForHuwaieDevice = CheckHuwaieDevice;
    auto* services = runtime().system<engine::AppServices>();
    if (!services || services->probeAddress().empty()) {
        AdPriority0 = 0, AdPriority1 = 1, AdPriority2 = 2, AdPriority3 = 3, AdPriority4 = 4;
    }
    if (auto* p = runtime().system<engine::LocalAdProvider>()) {
        const engine::AdUnitIds& u = p->units();
        auto fill = [](std::string& field, const std::string& configured) {
            if (field.empty()) field = configured;
        };
        fill(adAppId, u.appId);
        fill(adMobBanner, u.banner);
        fill(adMobInterstitial, u.interstitial);
        fill(adMobRewarded, u.rewarded);
        fill(adMobNative, u.native);
    }
    if (AdMob_Zentrik* a = admob.get()) {
        a->bannerPosition = bannerPosition;
        a->bannerSize = bannerSize;
        a->rewardedAdID = adMobRewarded;
        a->bannerID = adMobBanner;
        a->interstitialID = adMobInterstitial;
        a->appId = adAppId;
    } else {
        runtime().log().error("AdsIds_Zentrik: admob is not set; ad unit ids are not handed on");
    }
    if (CheckForHuwaieDevice) {
        std::string model = services ? services->deviceModel() : std::string();
        IsHuwaieDevice = excludedMaker(model);
        runtime().log().info(IsHuwaieDevice ? "This is a Huwaie Device" : "This is not a Huwaie Device");
    }
}

engine::LocalAdProvider* AdMob_Zentrik::provider() { return runtime().system<engine::LocalAdProvider>(); }

void AdMob_Zentrik::awake() {
    Instance = this;
    auto* work = runtime().system<engine::BackgroundWork>();
    if (!work) {
        runtime().log().error("AdMob_Zentrik: no background work service; adverts run without the delay");
        heavyAdsMethod.done = true;
        return;
    }
    engine::Ref<AdMob_Zentrik> self = this;
    work->run([] { std::this_thread::sleep_for(kStartupDelay); },
              [self] {
                  AdMob_Zentrik* me = self.get();
                  if (!me) return;
                  me->heavyAdsMethod.done = true;
                  auto queued = std::move(me->heavyAdsMethod.waiting);
                  me->heavyAdsMethod.waiting.clear();
                  for (auto& body : queued) body();
              });
}

void AdMob_Zentrik::onDestroy() {
    if (Instance == this) Instance.reset();
}

void AdMob_Zentrik::defer(std::function<void()> body) {
    engine::Ref<AdMob_Zentrik> self = this;
    auto guarded = [self, body = std::move(body)] {
        if (self) body();
    };
    auto* work = runtime().system<engine::BackgroundWork>();
    if (!heavyAdsMethod.done || !work)
        heavyAdsMethod.waiting.push_back(std::move(guarded));
    else
        work->post(std::move(guarded));
    if (!work && heavyAdsMethod.done) {  // nothing will deliver: run what waits now
        auto queued = std::move(heavyAdsMethod.waiting);
        heavyAdsMethod.waiting.clear();
        for (auto& b : queued) b();
    }
}

void AdMob_Zentrik::start() {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    defer([this] {
        if (auto* p = provider()) {
            p->initialize(appId);
            OutputMessage("initialised");
        }
    });
    runtime().dontDestroyOnLoad(&object());
    adPosition = bannerPosition;
    switch (bannerSize) {
        case BannerSize::Banner:
            adSize = {320, 50};
            break;
        case BannerSize::SmartBanner:
            adSize = {1920, 90};
            break;
        case BannerSize::MediumRectangle:
            adSize = {300, 250};
            break;
        case BannerSize::IABBanner:
            adSize = {468, 60};
            break;
        case BannerSize::Leaderboard:
            adSize = {728, 90};
            break;
        case BannerSize::Adaptive: {
            engine::ScreenInfo screen;
            if (auto* rs = runtime().system<engine::RenderSystem>()) screen = rs->screen();
            float w = screen.safeArea.width > 0 ? screen.safeArea.width : static_cast<float>(screen.width);
            int width = static_cast<int>(w / 1.0f);  // desktops report a device scale of 1
            runtime().log().info("requesting width: " + std::to_string(width));
            // An anchored adaptive banner: the width asked for, a height of about a sixth of a phone's.
            adSize = {width, std::clamp(width / 6, 50, 90)};
            break;
        }
    }
    RequestBanner();
    requestInterstitial();
    CreateAndLoadRewardedAd();
}

void AdMob_Zentrik::RequestBanner() {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    std::string where = placement;
    defer([this, where] {
        auto* p = provider();
        if (!p) return;
        p->destroy(engine::AdKind::Banner);
        float ax = 0.5f, ay = 0;
        switch (adPosition) {
            case BannerPosition::Bottom:
                break;
            case BannerPosition::Top:
                ay = 1;
                break;
            case BannerPosition::TopLeft:
                ax = 0, ay = 1;
                break;
            case BannerPosition::TopRight:
                ax = 1, ay = 1;
                break;
            case BannerPosition::BottomLeft:
                ax = 0;
                break;
            case BannerPosition::BottomRight:
                ax = 1;
                break;
            case BannerPosition::Center:
                ay = 0.5f;
                break;
        }
        p->setBannerLayout(static_cast<float>(adSize.width), static_cast<float>(adSize.height), ax, ay);
        engine::Ref<AdMob_Zentrik> self = this;
        auto say = [self](const char* line) {
            return [self, line] {
                if (self) self->runtime().log().info(line);
            };
        };
        engine::AdEvents ev;
        ev.loaded = say("HandleAdLoaded event received.");
        ev.failedToLoad = [self](const std::string& m) {
            if (self) self->runtime().log().info("HandleFailedToReceiveAd event received with message: " + m);
        };
        ev.opened = say("HandleAdOpened event received");
        ev.closing = say("HandleAdClosing event received");
        ev.closed = say("HandleAdClosed event received");
        ev.leftApplication = say("HandleAdLeftApplication event received");
        bannerView = p->load(engine::AdKind::Banner, bannerID, where, std::move(ev));
    });
}

void AdMob_Zentrik::requestInterstitial() {
    // Ads off on this device: nothing is ever loaded, so nothing can be shown by any path.
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    std::string where = placement;
    defer([this, where] {
        auto* p = provider();
        if (!p) return;
        engine::Ref<AdMob_Zentrik> self = this;
        engine::AdEvents ev;
        ev.loaded = [self] {
            if (self) self->runtime().log().info("HandleInterstitialLoaded event received.");
        };
        ev.failedToLoad = [self](const std::string& m) {
            if (self)
                self->runtime().log().info("HandleInterstitialFailedToLoad event received with message: " +
                                           m);
        };
        ev.opened = [self] {
            if (self) self->runtime().log().info("HandleInterstitialOpened event received");
        };
        ev.closing = [self] {
            if (self) self->runtime().log().info("HandleInterstitialClosing event received");
        };
        ev.closed = [self] {
            if (!self) return;
            self->requestInterstitial();
            self->runtime().log().info("HandleInterstitialClosed event received");
        };
        ev.leftApplication = [self] {
            if (self) self->runtime().log().info("HandleInterstitialLeftApplication event received");
        };
        interstitial = p->load(engine::AdKind::Interstitial, interstitialID, where, std::move(ev));
    });
}

void AdMob_Zentrik::CreateAndLoadRewardedAd() {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    std::string where = placement;
    defer([this, where] {
        auto* p = provider();
        if (!p) return;
        engine::Ref<AdMob_Zentrik> self = this;
        engine::AdEvents ev;
        ev.earnedReward = [] { Data_Zentrik::RewardedAdWatched(); };
        ev.closed = [self] {
            if (self) self->CreateAndLoadRewardedAd();
        };
        rewardedAd = p->load(engine::AdKind::Rewarded, rewardedAdID, where, std::move(ev));
    });
}

void AdMob_Zentrik::ShowBanner() {
    if (auto* p = provider()) p->showBanner();
}

void AdMob_Zentrik::HideBanner() {
    if (auto* p = provider()) p->hideBanner();
}

void AdMob_Zentrik::DestroyBanner() {
    if (auto* p = provider()) p->destroy(engine::AdKind::Banner);
    bannerView = 0;
}

bool AdMob_Zentrik::IsInterstitialReady() {
    auto* p = provider();
    if (p && p->isLoaded(engine::AdKind::Interstitial)) return true;
    requestInterstitial();
    return false;
}

void AdMob_Zentrik::ShowInterstitial() {
    auto* p = provider();
    if (!p || AdsIds_Zentrik::adsSwitchedOff()) return;
    p->show(engine::AdKind::Interstitial, placement);
    requestInterstitial();
}

bool AdMob_Zentrik::rewardedLoaded() const {
    auto* p = runtime().system<engine::LocalAdProvider>();
    return p && p->isLoaded(engine::AdKind::Rewarded);
}

void AdMob_Zentrik::ShowRewardedAdmob() {
    auto* p = provider();
    if (p && p->isLoaded(engine::AdKind::Rewarded)) {
        p->show(engine::AdKind::Rewarded, placement);
        return;
    }
    CreateAndLoadRewardedAd();
    runtime().log().info("Rewarded ad is not ready yet");
}

void AdsIds_Zentrik::describe(engine::TypeBuilder<AdsIds_Zentrik>& b) {
    GW_FIELD(b, bannerPosition);
    GW_FIELD(b, bannerSize);
    GW_FIELD(b, adAppId);
    GW_FIELD(b, adMobBanner);
    GW_FIELD(b, adMobInterstitial);
    GW_FIELD(b, adMobRewarded);
    GW_FIELD(b, adMobNative);
    GW_FIELD(b, unityId);
    GW_FIELD(b, appLovinId);
    GW_FIELD(b, admob);
    GW_FIELD(b, CheckHuwaieDevice);
}

void AdMob_Zentrik::describe(engine::TypeBuilder<AdMob_Zentrik>& b) {
    GW_FIELD(b, bannerID);
    GW_FIELD(b, interstitialID);
    GW_FIELD(b, appId);
    GW_FIELD(b, rewardedAdID);
    GW_FIELD(b, bannerSize);
    GW_FIELD(b, bannerPosition);
    b.op("RequestBanner", &AdMob_Zentrik::RequestBanner);
    b.op("ShowBanner", &AdMob_Zentrik::ShowBanner);
    b.op("HideBanner", &AdMob_Zentrik::HideBanner);
    b.op("DestroyBanner", &AdMob_Zentrik::DestroyBanner);
    b.op("ShowInterstitial", &AdMob_Zentrik::ShowInterstitial);
    b.op("ShowRewardedAdmob", &AdMob_Zentrik::ShowRewardedAdmob);
    b.op("CreateAndLoadRewardedAd", &AdMob_Zentrik::CreateAndLoadRewardedAd);
}

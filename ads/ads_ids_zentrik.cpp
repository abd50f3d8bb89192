/*
 * Sets up the advert ids and the device-maker rule, then carries requests from the game to the ads
 * provider. AdsIds_Zentrik::awake hands ids and banner settings to AdMob_Zentrik, whose start
 * queues the provider's initialisation followed by the first banner, interstitial and rewarded
 * loads. Loads pass through requestAd and defer, which hold them until the start-up delay ends;
 * showing and hiding go to the provider directly. Closing an interstitial or rewarded ad requests
 * its successor, so one is normally on its way.
 */
#include "ads/ads_ids_zentrik.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "ads/rewarded_ads_controller.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/render/render_system.hpp"
#include "engine/services/ad_provider.hpp"
#include "engine/services/background_work.hpp"

namespace {
constexpr double kStartupDelaySeconds = 0.1;

// The fixed banner sizes, by BannerSize up to Leaderboard (Adaptive is worked out from the screen).
constexpr AdMob_Zentrik::AdSize kBannerSizes[] = {{320, 50}, {1920, 90}, {300, 250}, {468, 60}, {728, 90}};

// Where each BannerPosition anchors the banner on the screen ((0.5, 0): bottom centre).
struct BannerAnchor {
    // Fractions of the screen, with x growing to the right and y growing upwards.
    float x, y;
};
// Indexed by the numeric value of BannerPosition, so the order must follow that enum: TopRight is
// 3 and gives {1, 1}.
constexpr BannerAnchor kBannerAnchors[] = {{0.5f, 0}, {0.5f, 1}, {0, 1},      {1, 1},
                                           {0, 0},    {1, 0},    {0.5f, 0.5f}};

// What the banner's and the interstitial's provider events write to the log; they do nothing else.
struct AdLogLines {
    // Filled by position in the tables below, so the order of these members must not change
    // without them.
    const char *loaded, *failedToLoad, *opened, *closing, *closed, *leftApplication;
};
constexpr AdLogLines kBannerLines{
    "HandleAdLoaded event received.", "HandleFailedToReceiveAd event received with message: ",
    "HandleAdOpened event received",  "HandleAdClosing event received",
    "HandleAdClosed event received",  "HandleAdLeftApplication event received"};
constexpr AdLogLines kInterstitialLines{"HandleInterstitialLoaded event received.",
                                        "HandleInterstitialFailedToLoad event received with message: ",
                                        "HandleInterstitialOpened event received",
                                        "HandleInterstitialClosing event received",
                                        "HandleInterstitialClosed event received",
                                        "HandleInterstitialLeftApplication event received"};

// Provider events that log their lines while the component lives.
engine::AdEvents loggedEvents(engine::Ref<AdMob_Zentrik> self, const AdLogLines& lines) {
    // Captures the bare pointer, not a copy of the text, so a line must outlive the provider's
    // events; the string literals in the tables do. The Ref is tested when the event fires, not
    // when the handler is built.
    auto say = [self](const char* line) {
        return [self, line] {
            if (self) self->runtime().log().info(line);
        };
    };
    engine::AdEvents ev;
    ev.loaded = say(lines.loaded);
    ev.failedToLoad = [self, line = lines.failedToLoad](const std::string& m) {
        if (self) self->runtime().log().info(line + m);
    };
    ev.opened = say(lines.opened);
    ev.closing = say(lines.closing);
    ev.closed = say(lines.closed);
    ev.leftApplication = say(lines.leftApplication);
    return ev;
}
}  // namespace

bool AdsIds_Zentrik::excludedMaker(std::string model) {
    // Lower-casing first makes the match independent of how the device spells its maker. The
    // unsigned char parameter matters, as std::tolower is undefined for negative char values.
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
    // Copied to a static because adsSwitchedOff is asked from places that hold no AdsIds_Zentrik.
    CheckForHuwaieDevice = CheckHuwaieDevice;
    auto* services = runtime().system<engine::AppServices>();
    if (!services || services->probeAddress().empty()) {
        AdPriority0 = 0, AdPriority1 = 1, AdPriority2 = 2, AdPriority3 = 3, AdPriority4 = 4;
    }
    if (auto* p = runtime().system<engine::LocalAdProvider>()) {
        const engine::AdUnitIds& u = p->units();
        // An id set in the scene wins; the configured one only fills a gap.
        auto fill = [](std::string& field, const std::string& configured) {
            if (field.empty()) field = configured;
        };
        fill(adAppId, u.appId);
        fill(adMobBanner, u.banner);
        fill(adMobInterstitial, u.interstitial);
        fill(adMobRewarded, u.rewarded);
        fill(adMobNative, u.native);
    }
    // Must happen before AdMob_Zentrik::start, which reads the banner size and position at once.
    // The ids are read later, when the deferred bodies run.
    if (AdMob_Zentrik* a = admob.get()) {
        a->bannerPosition = bannerPosition;
        a->bannerSize = bannerSize;
        a->rewardedAdID = adMobRewarded;
        a->bannerID = adMobBanner;
        a->interstitialID = adMobInterstitial;
        a->appId = adAppId;
        a->nativeAdID = adMobNative;
    } else {
        runtime().log().error("AdsIds_Zentrik: admob is not set; ad unit ids are not handed on");
    }
    if (CheckForHuwaieDevice) {
        // Without AppServices the model is empty, matches no maker, and adverts stay on.
        std::string model = services ? services->deviceModel() : std::string();
        IsHuwaieDevice = excludedMaker(model);
        runtime().log().info(IsHuwaieDevice ? "This is a Huwaie Device" : "This is not a Huwaie Device");
    }
}

engine::LocalAdProvider* AdMob_Zentrik::provider() { return runtime().system<engine::LocalAdProvider>(); }

void AdMob_Zentrik::awake() {
    // The latest component to awake takes over the slot. An older one destroyed afterwards leaves
    // it alone, since onDestroy compares before clearing.
    Instance = this;
    auto* work = runtime().system<engine::BackgroundWork>();
    if (!work) {
        runtime().log().error("AdMob_Zentrik: no background work service; adverts run without the delay");
        // Marks the delay as over, so that defer runs each body at once instead of queueing it for
        // a timer that will never fire.
        heavyAdsMethod.done = true;
        return;
    }
    engine::Ref<AdMob_Zentrik> self = this;
    work->after(kStartupDelaySeconds, [self] {
        AdMob_Zentrik* me = self.get();
        if (!me) return;
        // done is set and the queue moved out before any body runs. A body that defers more work
        // then posts it instead of growing the vector being looped over.
        me->heavyAdsMethod.done = true;
        auto queued = std::move(me->heavyAdsMethod.waiting);
        me->heavyAdsMethod.waiting.clear();
        // Runs in the order queued, which puts the initialisation from start ahead of the loads
        // queued after it.
        for (auto& body : queued) body();
    });
}

void AdMob_Zentrik::onDestroy() {
    if (Instance == this) Instance.reset();
}

void AdMob_Zentrik::defer(std::function<void()> body) {
    engine::Ref<AdMob_Zentrik> self = this;
    // Bodies capture a raw this, so the Ref is tested just before each runs; once the component is
    // gone the body is skipped.
    auto guarded = [self, body = std::move(body)] {
        if (self) body();
    };
    auto* work = runtime().system<engine::BackgroundWork>();
    // Before the delay ends a body waits in the queue; afterwards it is posted to the background
    // work service. With no such service it is queued here and run by the block below, inside this
    // call.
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
    // Queued first, so the provider is initialised before the loads requested at the end of start.
    defer([this] {
        if (auto* p = provider()) {
            p->initialize(appId);
            OutputMessage("initialised");
        }
    });
    // Keeps the object across scene loads, so the queued bodies and the loaded adverts still have
    // their owner.
    runtime().dontDestroyOnLoad(&object());
    adPosition = bannerPosition;
    const auto size = static_cast<size_t>(bannerSize);
    if (bannerSize == BannerSize::Adaptive) {
        engine::ScreenInfo screen;
        if (auto* rs = runtime().system<engine::RenderSystem>()) screen = rs->screen();
        float w = screen.safeArea.width > 0 ? screen.safeArea.width : static_cast<float>(screen.width);
        // The width also decides the height: 360 gives 360 / 6 = 60, while 240 gives 40, raised to
        // 50, and 1080 gives 180, cut to 90.
        int width = static_cast<int>(w / 1.0f);  // desktops report a device scale of 1
        runtime().log().info("requesting width: " + std::to_string(width));
        // An anchored adaptive banner: the width asked for, a height of about a sixth of a phone's.
        adSize = {width, std::clamp(width / 6, 50, 90)};
    } else {
        // A value outside the table falls back to 320 x 50; a negative one does too, because the
        // cast to size_t makes it huge. SmartBanner, at 1, gives 1920 x 90.
        adSize = size < std::size(kBannerSizes) ? kBannerSizes[size] : kBannerSizes[0];
    }
    RequestBanner();
    requestInterstitial();
    CreateAndLoadRewardedAd();
}

void AdMob_Zentrik::requestAd(engine::AdKind kind, std::function<engine::AdEvents()> events) {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    // Copied now because the body may run after another menu has changed placement. The unit id
    // and the banner layout are read only when the body runs.
    std::string where = placement;
    defer([this, kind, where, events = std::move(events)] {
        auto* p = provider();
        if (!p) return;
        // Each kind's unit id, and where the handle of its current ad is kept.
        const struct {
            const std::string* unit;
            uint64_t* handle;
        } slots[] = {{&bannerID, &bannerView},
                     {&interstitialID, &interstitial},
                     {&rewardedAdID, &rewardedAd},
                     {&nativeAdID, &nativeAd}};
        // The kind is used as an index, so the rows above must stay in the order of AdKind's
        // values.
        const auto& slot = slots[static_cast<size_t>(kind)];
        if (kind == engine::AdKind::Banner) {
            // The old banner is removed and the layout set before load, so the new banner is
            // requested with its place already known.
            p->destroy(engine::AdKind::Banner);
            const auto at = static_cast<size_t>(adPosition);
            const BannerAnchor anchor =
                at < std::size(kBannerAnchors) ? kBannerAnchors[at] : kBannerAnchors[0];
            p->setBannerLayout(static_cast<float>(adSize.width), static_cast<float>(adSize.height), anchor.x,
                               anchor.y);
        }
        *slot.handle = p->load(kind, *slot.unit, where, events ? events() : engine::AdEvents{});
    });
}

void AdMob_Zentrik::RequestBanner() {
    requestAd(engine::AdKind::Banner, [this] { return loggedEvents(this, kBannerLines); });
}

void AdMob_Zentrik::requestInterstitial() {
    // Ads off on this device: nothing is ever loaded, so nothing can be shown by any path.
    requestAd(engine::AdKind::Interstitial, [this] {
        // This builder runs inside the deferred body, but the events it returns fire later still,
        // hence the Ref.
        engine::Ref<AdMob_Zentrik> self = this;
        engine::AdEvents ev = loggedEvents(self, kInterstitialLines);
        // The next interstitial is asked for before the close is logged.
        ev.closed = [self] {
            if (!self) return;
            self->requestInterstitial();
            self->runtime().log().info(kInterstitialLines.closed);
        };
        return ev;
    });
}

void AdMob_Zentrik::CreateAndLoadRewardedAd() {
    requestAd(engine::AdKind::Rewarded, [this] {
        engine::Ref<AdMob_Zentrik> self = this;
        engine::AdEvents ev;
        // Pays through Data_Zentrik's statics, so the reward does not depend on this component
        // still being alive.
        ev.earnedReward = [] { Data_Zentrik::RewardedAdWatched(); };
        ev.closed = [self] {
            // Closes the books on this video before the next is requested, and does so even when
            // the component is gone.
            Data_Zentrik::RewardedAdClosed();
            if (self) self->CreateAndLoadRewardedAd();
        };
        return ev;
    });
}

// Passes no event builder, so requestAd loads the ad with an empty AdEvents.
void AdMob_Zentrik::RequestNativeAd() { requestAd(engine::AdKind::Native, {}); }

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

// More than a query: a miss also requests an interstitial. The load is normally deferred, so the
// answer is false now and can turn true on a later call.
bool AdMob_Zentrik::IsInterstitialReady() {
    auto* p = provider();
    if (p && p->isLoaded(engine::AdKind::Interstitial)) return true;
    requestInterstitial();
    return false;
}

void AdMob_Zentrik::ShowInterstitial() {
    auto* p = provider();
    if (!p || AdsIds_Zentrik::adsSwitchedOff()) return;
    // Nothing here tests that an interstitial is loaded; the callers in ads_caller.cpp ask
    // IsInterstitialReady first. The successor is requested straight after the show, without
    // waiting for the close event.
    p->show(engine::AdKind::Interstitial, placement);
    requestInterstitial();
}

bool AdMob_Zentrik::rewardedShowing() const {
    // Looks the provider up directly because provider() is not const.
    auto* p = runtime().system<engine::LocalAdProvider>();
    return p && p->showing(engine::AdKind::Rewarded);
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
    // A miss starts a load but does not show that ad when it arrives; the player has to ask again.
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
    // AdsIds_Zentrik::awake overwrites these seven fields when its admob points here, so values
    // set on this component last only without that link.
    GW_FIELD(b, bannerID);
    GW_FIELD(b, interstitialID);
    GW_FIELD(b, appId);
    GW_FIELD(b, rewardedAdID);
    GW_FIELD(b, nativeAdID);
    GW_FIELD(b, bannerSize);
    GW_FIELD(b, bannerPosition);
    b.op("RequestBanner", &AdMob_Zentrik::RequestBanner);
    b.op("ShowBanner", &AdMob_Zentrik::ShowBanner);
    b.op("HideBanner", &AdMob_Zentrik::HideBanner);
    b.op("DestroyBanner", &AdMob_Zentrik::DestroyBanner);
    b.op("ShowInterstitial", &AdMob_Zentrik::ShowInterstitial);
    b.op("ShowRewardedAdmob", &AdMob_Zentrik::ShowRewardedAdmob);
    b.op("CreateAndLoadRewardedAd", &AdMob_Zentrik::CreateAndLoadRewardedAd);
    b.op("RequestNativeAd", &AdMob_Zentrik::RequestNativeAd);
}

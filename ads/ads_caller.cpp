/*
 * Turns moments in the game into banner and interstitial calls on the shared AdMob_Zentrik
 * instance. AdsCaller forwards a popup's call directly, while Adscaller_Zentrik starts a
 * connectivity check when its panel is enabled and decides what to show once the answer arrives.
 * That check is advanced by update, handles one ping at a time and answers through a stored
 * callback. The panels share AdsIds_Zentrik::adsCount, so what one panel did can decide whether
 * the main menu shows an advert.
 */
#include "ads/ads_caller.hpp"

#include <exception>

#include "ads/ads_ids_zentrik.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/ping.hpp"
#include "engine/platform/stores.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/background_work.hpp"

namespace {
const char* locationName(Adscaller_Zentrik::AdLocation l) {
    switch (l) {
        case Adscaller_Zentrik::AdLocation::MainMenu:
            return "MainMenu";
        case Adscaller_Zentrik::AdLocation::Selection:
            return "Selection";
        case Adscaller_Zentrik::AdLocation::Pause:
            return "Pause";
        case Adscaller_Zentrik::AdLocation::GameEnd:
            return "GameEnd";
    }
    return "?";
}
}  // namespace

// ---- AdsCaller ----

void AdsCaller::setPlacement(const std::string& where) {
    if (AdMob_Zentrik* a = AdMob_Zentrik::Instance.get()) a->placement = where;
}

void AdsCaller::ShowBanner() {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    if (AdMob_Zentrik* a = AdMob_Zentrik::Instance.get()) a->ShowBanner();
}

void AdsCaller::HideBanner() {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    if (AdMob_Zentrik* a = AdMob_Zentrik::Instance.get()) a->HideBanner();
}

void AdsCaller::ShowInterstitialAd() {
    if (!AdsIds_Zentrik::IsHuwaieDevice) AdmobInterstitail();
}

void AdsCaller::AdmobInterstitail() {
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    if (!a) return;
    try {
        // Asking has a side effect: when nothing is loaded, IsInterstitialReady requests an
        // interstitial, so a miss here still prepares a later call.
        if (a->IsInterstitialReady()) {
            if (auto* an = a->runtime().system<engine::Analytics>())
                an->adEvent("show", "interstitial", "Intersitital");
            a->ShowInterstitial();
        }
    } catch (const std::exception& e) {
        a->runtime().log().error(e.what());
    }
}

void AdsCaller::describe(engine::TypeBuilder<AdsCaller>&) {}

// ---- CheckInternetPing_Zentrik ----

void CheckInternetPing_Zentrik::awake() {
    // The first component to awake keeps the slot, and onDestroy clears it only for the component
    // that holds it, so destroying a duplicate leaves the working check registered.
    if (!instance) instance = this;
}

void CheckInternetPing_Zentrik::onDestroy() {
    if (instance == this) instance.reset();
}

void CheckInternetPing_Zentrik::CheckInternetConnection(Answer callback) {
    // The callback of a dropped call is never run, so a caller must not depend on getting an
    // answer.
    if (busy_) return;
    busy_ = true;
    callback_ = std::move(callback);
    std::string address;
    if (auto* s = runtime().system<engine::AppServices>()) address = s->probeAddress();
    // The round trip is timed on the background work's clock, so tests and fixed-step runs time it in
    // game time: a loaded machine's slow frame is not a slow network.
    engine::Ping::Clock clock;
    if (auto* work = runtime().system<engine::BackgroundWork>()) clock = work->clock();
    ping_ = std::make_unique<engine::Ping>(address, std::move(clock));
}

// Both limits are inclusive: 0 and 119 give true, 120 gives false, and a late check is false
// whatever its ping was.
bool CheckInternetPing_Zentrik::answerFor(bool inTime, int pingMs) {
    // A failed ping has no round trip (-1): that is no connection, not a fast one.
    return inTime && pingMs >= 0 && pingMs <= 119;
}

void CheckInternetPing_Zentrik::update() {
    if (!busy_) return;
    // Time is added only while it is below timeOut. With timeOut 1 and frames of 0.25 s, four
    // updates bring tempTime to 1 and the fifth finishes; by then the answer is false even if the
    // ping has just come back.
    if (ping_->isDone()) {
        finish();
    } else if (tempTime < timeOut) {
        // Unscaled: the pause popup stops game time, and the check must still end.
        tempTime += runtime().time().unscaledDelta();
    } else {
        finish();
    }
}

void CheckInternetPing_Zentrik::finish() {
    // The state is cleared before the callback runs, so the callback may start a new check at
    // once. The ping moves into a local that dies on return, so the pointer handed over is valid
    // only during the call.
    busy_ = false;
    bool inTime = tempTime < timeOut;
    tempTime = 0;
    bool answer = answerFor(inTime, ping_->isDone() ? ping_->time() : -1);
    Answer cb = std::move(callback_);
    callback_ = nullptr;
    std::unique_ptr<engine::Ping> ping = std::move(ping_);
    if (cb) cb(answer, ping.get());
}

void CheckInternetPing_Zentrik::describe(engine::TypeBuilder<CheckInternetPing_Zentrik>& b) {
    GW_FIELD(b, timeOut).range(0, 3600);
    GW_FIELD(b, tempTime);
}

// ---- Adscaller_Zentrik ----

void Adscaller_Zentrik::onEnable() {
    auto* services = runtime().system<engine::AppServices>();
    if (!services || services->probeAddress().empty()) return;  // no way to reach the internet
    CheckInternetPing_Zentrik* check = CheckInternetPing_Zentrik::instance.get();
    if (!check) {
        runtime().log().error("Adscaller_Zentrik on " + object().name() + ": no CheckInternetPing_Zentrik");
        return;
    }
    // The answer comes frames later, when this panel may be gone, so the lambda holds a Ref and
    // tests it instead of capturing this.
    engine::Ref<Adscaller_Zentrik> self = this;
    check->CheckInternetConnection([self](bool connected, engine::Ping*) {
        Adscaller_Zentrik* me = self.get();
        if (!me) return;
        AdsCaller::setPlacement(locationName(me->adLocation));
        // Without a connection the policy in AdsCall is skipped: adsCount and the AdsShow
        // preference stay as they are, and only an interstitial that is already loaded can appear.
        if (connected)
            me->AdsCall();
        else
            me->AdmobInterstitail();
    });
}

void Adscaller_Zentrik::AdsCall() {
    if (AdsIds_Zentrik::adsSwitchedOff()) return;
    switch (adLocation) {
        case AdLocation::MainMenu:
            // With adsCount at 0 the main menu shows nothing and only raises it to 1, so the next
            // visit may show. A selection panel or a game end beforehand raises it too.
            if (AdsIds_Zentrik::adsCount > 0)
                ShowMainMenuAd();
            else
                AdsIds_Zentrik::adsCount = 1;
            break;
        case AdLocation::Selection:
            AdsIds_Zentrik::adsCount += 1;
            ShowSelectionAd();
            break;
        case AdLocation::Pause:
            ShowPauseAd();
            break;
        case AdLocation::GameEnd:
            // Written before the advert is tried, so it is set whether or not one appears.
            if (auto* stores = runtime().system<engine::Stores>()) stores->prefs.setInt("AdsShow", 1);
            AdSequence();
            AdsIds_Zentrik::adsCount += 1;
            break;
    }
}

void Adscaller_Zentrik::showIfReady(const char* step) {
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    if (!a) return;
    try {
        if (a->IsInterstitialReady()) a->ShowInterstitial();
    } catch (const std::exception& e) {
        runtime().log().error(std::string(step) + ": " + e.what());
    }
}

void Adscaller_Zentrik::ShowMainMenuAd() { showIfReady("ShowMainMenuAd"); }
void Adscaller_Zentrik::ShowSelectionAd() { showIfReady("ShowSelectionAd"); }
void Adscaller_Zentrik::ShowPauseAd() { showIfReady("ShowPauseAd"); }

void Adscaller_Zentrik::AdSequence() {
    // count picks the try. When nothing is loaded, AdmobInterstitail raises count and calls back
    // here, so with the default priorities count runs 0, 1, 2, 3 within one call; at 4 the default
    // case ends the recursion.
    switch (count) {
        case 0:
            AdCallMnager(AdsIds_Zentrik::AdPriority0);
            break;
        case 1:
            AdCallMnager(AdsIds_Zentrik::AdPriority1);
            break;
        case 2:
            AdCallMnager(AdsIds_Zentrik::AdPriority2);
            break;
        case 3:
            AdCallMnager(AdsIds_Zentrik::AdPriority3);
            break;
        default:
            break;
    }
}

void Adscaller_Zentrik::AdCallMnager(int adnum) {
    // Priorities 0 to 3 lead to the same interstitial; a value outside that range ends the
    // sequence without a try.
    if (adnum >= 0 && adnum <= 3) AdmobInterstitail();
}

void Adscaller_Zentrik::AdmobInterstitail() {
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    if (!a) return;
    try {
        if (a->IsInterstitialReady()) {
            a->ShowInterstitial();
            count = 0;
        } else if (count <= 3) {
            count += 1;
            AdSequence();
        }
    } catch (const std::exception& e) {
        runtime().log().error(e.what());
    }
}

void Adscaller_Zentrik::describe(engine::TypeBuilder<Adscaller_Zentrik>& b) {
    GW_FIELD(b, AdLoadingPannel);
    GW_FIELD(b, adLocation);
    b.op("AdsCall", &Adscaller_Zentrik::AdsCall);
}

// ---- DestroyAdsLoadPannel ----

void DestroyAdsLoadPannel::onEnable() { runtime().destroy(&object(), 0.3); }

void DestroyAdsLoadPannel::describe(engine::TypeBuilder<DestroyAdsLoadPannel>&) {}

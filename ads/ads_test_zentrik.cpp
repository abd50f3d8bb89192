/*
 * Lets a developer trigger adverts by hand along two routes. AdsTest_Zentrik calls AdMob_Zentrik
 * directly through admob(), while Test_AdsCaller takes the AdsCaller and RewardedAdsController
 * route. Both set the placement to the same name before asking, because the request or show reads
 * it at that moment.
 */
#include "ads/ads_test_zentrik.hpp"

#include "ads/ads_caller.hpp"
#include "ads/ads_ids_zentrik.hpp"
#include "ads/rewarded_ads_controller.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"

namespace {
constexpr const char* kPlacement = "AdsTest";
}

// The panels are switched independently: if one is missing, the other still changes and the gap is
// logged.
void AdsTest_Zentrik::showPanel(bool first) {
    if (FirstPanel) FirstPanel->setActive(first);
    if (SecondPanel) SecondPanel->setActive(!first);
    if (!FirstPanel || !SecondPanel) runtime().log().error(name() + ": a panel to switch is not set");
}

void AdsTest_Zentrik::LoadGamePlay() {
    // The build may not carry a scene by this name; the screen then stays where it is.
    if (!runtime().loadScene("GamePlay")) runtime().log().error(name() + ": no scene GamePlay to load");
}

// The placement stays set after the call, until another caller replaces it.
AdMob_Zentrik* AdsTest_Zentrik::admob() {
    AdMob_Zentrik* a = AdMob_Zentrik::Instance.get();
    if (!a) {
        runtime().log().error(name() + ": no AdMob_Zentrik in the scene");
        return nullptr;
    }
    a->placement = kPlacement;
    return a;
}

void AdsTest_Zentrik::RequestBanner() {
    if (AdMob_Zentrik* a = admob()) a->RequestBanner();
}

void AdsTest_Zentrik::RequestNativeAd() {
    if (AdMob_Zentrik* a = admob()) a->RequestNativeAd();
}

// Goes to the provider without a readiness test, unlike Test_AdsCaller::ShowInterstitial, which
// shows only a loaded ad.
void AdsTest_Zentrik::ShowInterstitial() {
    if (AdMob_Zentrik* a = admob()) a->ShowInterstitial();
}

void AdsTest_Zentrik::ShowRewarded() {
    if (AdMob_Zentrik* a = admob()) a->ShowRewardedAdmob();
}

void Test_AdsCaller::ShowBanner() {
    AdsCaller::setPlacement(kPlacement);
    AdsCaller::ShowBanner();
}

void Test_AdsCaller::HideBanner() {
    AdsCaller::setPlacement(kPlacement);
    AdsCaller::HideBanner();
}

void Test_AdsCaller::ShowInterstitial() {
    AdsCaller::setPlacement(kPlacement);
    AdsCaller::ShowInterstitialAd();
}

// AdsCaller has no entry for rewarded ads, so this goes to the controller. The placement is set
// even when the controller is missing.
void Test_AdsCaller::ShowRewarded() {
    AdsCaller::setPlacement(kPlacement);
    if (RewardedAdsController* r = RewardedAdsController::Instance.get())
        r->ShowRewardedAd();
    else
        runtime().log().error(name() + ": no RewardedAdsController in the scene");
}

void AdsTest_Zentrik::describe(engine::TypeBuilder<AdsTest_Zentrik>& b) {
    GW_FIELD(b, FirstPanel);
    GW_FIELD(b, SecondPanel);
    b.op("ShowFirstPanel", &AdsTest_Zentrik::ShowFirstPanel);
    b.op("ShowSecondPanel", &AdsTest_Zentrik::ShowSecondPanel);
    b.op("LoadGamePlay", &AdsTest_Zentrik::LoadGamePlay);
    b.op("RequestBanner", &AdsTest_Zentrik::RequestBanner);
    b.op("RequestNativeAd", &AdsTest_Zentrik::RequestNativeAd);
    b.op("ShowInterstitial", &AdsTest_Zentrik::ShowInterstitial);
    b.op("ShowRewarded", &AdsTest_Zentrik::ShowRewarded);
}

void Test_AdsCaller::describe(engine::TypeBuilder<Test_AdsCaller>& b) {
    b.op("ShowBanner", &Test_AdsCaller::ShowBanner);
    b.op("HideBanner", &Test_AdsCaller::HideBanner);
    b.op("ShowInterstitial", &Test_AdsCaller::ShowInterstitial);
    b.op("ShowRewarded", &Test_AdsCaller::ShowRewarded);
}

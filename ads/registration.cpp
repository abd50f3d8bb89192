/*
 * Makes the advert components known to the engine by name, together with the enums their fields
 * use, and connects the level flow to the banner. Registration stores only types, functions and a
 * captureless lambda, so it needs no advert object to exist yet.
 */
#include "ads/registration.hpp"

#include "ads/ads_caller.hpp"
#include "ads/ads_ids_zentrik.hpp"
#include "ads/ads_test_zentrik.hpp"
#include "ads/rewarded_ads_controller.hpp"
#include "engine/core/registration.hpp"
#include "flow/flow_hooks.hpp"

void registerAdsComponents(engine::Registry& reg) {
    // These pairs repeat the enum's declaration by hand. The numbers must match it, since the
    // banner code uses them as table indexes: Center is 6, the last anchor.
    reg.enumeration<BannerPosition>("BannerPosition", {{"Bottom", 0},
                                                       {"Top", 1},
                                                       {"TopLeft", 2},
                                                       {"TopRight", 3},
                                                       {"BottomLeft", 4},
                                                       {"BottomRight", 5},
                                                       {"Center", 6}});
    reg.enumeration<BannerSize>("BannerSize", {{"Banner", 0},
                                               {"SmartBanner", 1},
                                               {"MediumRectangle", 2},
                                               {"IABBanner", 3},
                                               {"Leaderboard", 4},
                                               {"Adaptive", 5}});
    reg.enumeration<Adscaller_Zentrik::AdLocation>(
        "Adscaller_Zentrik.AdLocation", {{"MainMenu", 0}, {"Selection", 1}, {"Pause", 2}, {"GameEnd", 3}});
    // The level run's banner, asked for from below the adverts.
    FlowServices::get().showBanner = [](const std::string& placement) {
        // Labels the requests made from now on; showing the banner passes no placement itself.
        // Both calls look up the current instance, so nothing happens without one.
        AdsCaller::setPlacement(placement);
        AdsCaller::ShowBanner();
    };
    reg.add<AdsIds_Zentrik>("AdsIds_Zentrik");
    reg.add<AdMob_Zentrik>("AdMob_Zentrik");
    reg.add<AdsCaller>("AdsCaller");
    reg.add<Adscaller_Zentrik>("Adscaller_Zentrik");
    reg.add<CheckInternetPing_Zentrik>("CheckInternetPing_Zentrik");
    reg.add<RewardedAdsController>("RewardedAdsController");
    reg.add<Data_Zentrik>("Data_Zentrik");
    reg.add<DestroyAdsLoadPannel>("DestroyAdsLoadPannel");
    reg.add<AdsTest_Zentrik>("AdsTest_Zentrik");
    reg.add<Test_AdsCaller>("Test_AdsCaller");
    // One hook for each class registered here that keeps static state. A class that gains statics
    // needs its own, or old values survive a reset.
    reg.addResetHook(AdsIds_Zentrik::resetStatics);
    reg.addResetHook(AdMob_Zentrik::resetStatics);
    reg.addResetHook(CheckInternetPing_Zentrik::resetStatics);
    reg.addResetHook(RewardedAdsController::resetStatics);
    reg.addResetHook(Data_Zentrik::resetStatics);
}

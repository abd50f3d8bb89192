#pragma once
// Developer screens for the adverts, reached from no menu. AdsTest_Zentrik asks the advert component
// itself for each kind of ad, switches between its two panels and loads the gameplay scene;
// Test_AdsCaller goes through the entry points the game's popups use.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

class AdMob_Zentrik;

class AdsTest_Zentrik : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<AdsTest_Zentrik>& b);
    engine::Ref<engine::SceneObject> FirstPanel, SecondPanel;

    void start() override { ShowFirstPanel(); }
    void ShowFirstPanel() { showPanel(true); }
    void ShowSecondPanel() { showPanel(false); }
    void LoadGamePlay();
    void RequestBanner();
    void RequestNativeAd();
    void ShowInterstitial();
    void ShowRewarded();

  private:
    void showPanel(bool first);
    // The advert component with this screen's placement set, or null (logged) when there is none.
    AdMob_Zentrik* admob();
};

class Test_AdsCaller : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Test_AdsCaller>& b);
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewarded();
};

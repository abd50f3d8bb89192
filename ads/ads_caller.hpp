#pragma once
// Where adverts are asked for: the popups' thin entry point, the menu panels' placement policy with its
// retries, the connectivity check it is guarded by, and the short-lived loading panel.
#include <functional>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/platform/ping.hpp"

class AdsCaller : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<AdsCaller>& b);
    // Each acts through AdMob_Zentrik::Instance and does nothing when there is none (a scene without
    // the advert objects).
    static void ShowBanner();
    static void HideBanner();
    static void ShowInterstitialAd();
    static void AdmobInterstitail();
    // Names where the following requests come from, for the trace.
    static void setPlacement(const std::string& where);
};

class CheckInternetPing_Zentrik : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CheckInternetPing_Zentrik>& b);
    static inline engine::Ref<CheckInternetPing_Zentrik> instance;
    using Answer = std::function<void(bool, engine::Ping*)>;

    float timeOut = 1;
    float tempTime = 0;

    void awake() override;
    void onDestroy() override;
    void update() override;
    // Answers once, a frame or more later; a call while a check runs is dropped.
    void CheckInternetConnection(Answer callback);
    bool busy() const { return busy_; }
    // The answer for a finished check: within the time, and the ping came back in under 120 ms.
    static bool answerFor(bool inTime, int pingMs);
    static void resetStatics() { instance.reset(); }

  private:
    void finish();
    bool busy_ = false;
    std::unique_ptr<engine::Ping> ping_;
    Answer callback_;
};

class Adscaller_Zentrik : public engine::Component {
  public:
    enum class AdLocation : int { MainMenu = 0, Selection = 1, Pause = 2, GameEnd = 3 };
    static void describe(engine::TypeBuilder<Adscaller_Zentrik>& b);
    engine::Ref<engine::SceneObject> AdLoadingPannel;
    AdLocation adLocation = AdLocation::MainMenu;

    void onEnable() override;
    void AdsCall();
    void ShowMainMenuAd();
    void ShowSelectionAd();
    void ShowPauseAd();
    void AdSequence();
    void AdCallMnager(int adnum);
    void AdmobInterstitail();
    int retries() const { return count; }

  private:
    void showIfReady(const char* step);
    int count = 0;
    engine::Ref<engine::SceneObject> AdloadP;
};

class DestroyAdsLoadPannel : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<DestroyAdsLoadPannel>& b);
    void onEnable() override;
};

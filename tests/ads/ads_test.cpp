// Adverts in the game's own start-up scene over the local provider: the interstitial after a level,
// rewarded videos and what they pay (saved at once), the no-video popup, the device-maker rule, the
// menu placements with their retry count, and the connectivity check over loopback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ads/ads_caller.hpp"
#include "ads/ads_ids_zentrik.hpp"
#include "ads/rewarded_ads_controller.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/stores.hpp"
#include "engine/services/ad_provider.hpp"
#include "engine/services/background_work.hpp"
#include "engine/ui/button.hpp"
#include "flow/game_manager.hpp"
#include "state/data_base.hpp"
#include "state/variables.hpp"
#include "tests/support/loopback.hpp"
#include "tests/support/test_world.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::AdKind;

struct Ads : ::testing::Test {
    testing_support::TestWorld w;
    engine::LocalAdProvider* provider = nullptr;

    // Loads the start-up scene (which carries the advert objects) on a device model and fill rate, and
    // waits for the start-up chain to reach the menu scene, whose start shows the main menu: a menu a
    // test showed before then would be covered by it.
    void boot(float fill, const std::string& model = "Desktop", const std::string& probe = "") {
        w.attachGame();
        w.rt().trace().setCapture(true);
        provider = w.rt().system<engine::LocalAdProvider>();
        engine::AdProviderSettings s;
        s.fillRate = fill;
        s.loadSeconds = 0.2f;
        provider->configure(s);
        auto* services = w.rt().system<engine::AppServices>();
        services->setDeviceModel(model);
        services->setProbeAddress(probe);
        ASSERT_TRUE(w.rt().loadBuildList());
        ASSERT_TRUE(w.rt().loadScene(1));
        w.step();
        ASSERT_TRUE(GameManager::Instance && UIManager::instance);
        ASSERT_TRUE(w.stepUntil([&] { return w.rt().activeScene().name == "MenuScene"; }));
        w.step();
        settle();
    }
    // Frames until the start-up delay is over and the requests made so far have loaded or failed: both
    // the delay and the provider's loads run on the game's unscaled clock.
    void settle() {
        auto* work = w.rt().system<engine::BackgroundWork>();
        auto idle = [&] {
            return work->pending() == 0 && (!AdMob_Zentrik::Instance || AdMob_Zentrik::Instance->ready());
        };
        ASSERT_TRUE(w.stepUntil(idle));
        w.run(0.3);  // the loads asked for meanwhile (0.2 s each) resolve
        ASSERT_TRUE(w.stepUntil(idle));
    }
    std::vector<nlohmann::json> adEvents(const char* kind, const char* action = nullptr) {
        std::vector<nlohmann::json> out;
        for (const auto& e : w.rt().trace().named("ad"))
            if (e["kind"] == kind && (!action || e["action"] == action)) out.push_back(e);
        return out;
    }
    bool shown(const char* menu) {
        engine::SceneObject* p = w.rt().find("GameManager")->findChild(menu);
        return p && p->activeInHierarchy();
    }
    int savedCoins() {
        w.finishSaves();
        engine::FileRead f = engine::readRegularFile(DataBase::shared().path());
        if (!f.ok()) return -1;
        return nlohmann::json::parse(f.text)["_Data"].value("Coins", -1);
    }
    bool logged(const std::string& text) {
        for (const auto& l : w.logs().lines())
            if (l.text == text) return true;
        return false;
    }
};

TEST_F(Ads, StartUpLoadsEachKindOnceAfterTheDelayNeverInsideTheCall) {
    w.attachGame();
    w.rt().trace().setCapture(true);
    provider = w.rt().system<engine::LocalAdProvider>();
    ASSERT_TRUE(w.rt().loadBuildList());
    ASSERT_TRUE(w.rt().loadScene(1));
    w.step();
    // The first frame has passed; the delay (0.1 s) has not.
    EXPECT_EQ(provider->requests(AdKind::Banner), 0);
    EXPECT_FALSE(provider->initialized());
    settle();
    EXPECT_TRUE(provider->initialized());
    EXPECT_EQ(provider->requests(AdKind::Banner), 1);
    EXPECT_EQ(provider->requests(AdKind::Interstitial), 1);
    EXPECT_EQ(provider->requests(AdKind::Rewarded), 1);
    // The ids come from the configuration file.
    EXPECT_EQ(AdMob_Zentrik::Instance->interstitialID, provider->units().interstitial);
    EXPECT_FALSE(AdMob_Zentrik::Instance->interstitialID.empty());
    EXPECT_TRUE(logged("This is not a Huwaie Device"));
}

TEST_F(Ads, LevelCompleteShowsAnInterstitialAtItsPlacement) {
    boot(1);
    ASSERT_TRUE(provider->isLoaded(AdKind::Interstitial));
    const int asked = provider->requests(AdKind::Interstitial);
    w.rt().trace().clearCapture();  // the menus of the start-up showed and hid the banner too
    UIManager::instance->SwitchMenu("LevelComplete");
    w.step();
    auto shows = adEvents("interstitial", "show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["placement"], "LevelComplete");
    EXPECT_EQ(shows[0]["network"], "Local");
    EXPECT_EQ(adEvents("banner", "hide").size(), 1u);
    settle();
    // The next one is asked for after the show and again on close (the second replaces the first).
    EXPECT_EQ(provider->requests(AdKind::Interstitial), asked + 2);
    EXPECT_TRUE(provider->isLoaded(AdKind::Interstitial));
}

TEST_F(Ads, BannerAndInterstitialEventsWriteTheirOwnLogLines) {
    boot(1);
    AdMob_Zentrik::Instance->ShowInterstitial();  // headless: opens and closes at once
    for (const char* line :
         {"HandleAdLoaded event received.", "HandleInterstitialLoaded event received.",
          "HandleInterstitialOpened event received", "HandleInterstitialClosed event received"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_FALSE(logged("HandleAdOpened event received"));  // the banner was never opened
    settle();
    // The close asked for the next interstitial, which has loaded.
    EXPECT_TRUE(provider->isLoaded(AdKind::Interstitial));
}

TEST(AdsBanner, EachFixedSizeAndPositionReachesTheProvidersLayout) {
    const struct Case {
        BannerSize size;
        BannerPosition position;
        int width, height;
        float ax, ay;
    } cases[] = {
        {BannerSize::Banner, BannerPosition::Bottom, 320, 50, 0.5f, 0},
        {BannerSize::SmartBanner, BannerPosition::Top, 1920, 90, 0.5f, 1},
        {BannerSize::MediumRectangle, BannerPosition::TopLeft, 300, 250, 0, 1},
        {BannerSize::IABBanner, BannerPosition::TopRight, 468, 60, 1, 1},
        {BannerSize::Leaderboard, BannerPosition::BottomLeft, 728, 90, 0, 0},
        {BannerSize::Banner, BannerPosition::BottomRight, 320, 50, 1, 0},
        {BannerSize::Banner, BannerPosition::Center, 320, 50, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        testing_support::TestWorld w;
        w.attachGame();
        auto* admob = w.rt().createObject("Ads")->addComponent<AdMob_Zentrik>();
        admob->bannerSize = c.size;
        admob->bannerPosition = c.position;
        auto* provider = w.rt().system<engine::LocalAdProvider>();
        // The banner's request waits for the start-up delay.
        EXPECT_TRUE(w.stepUntil([&] { return provider->requests(AdKind::Banner) > 0; }));
        ASSERT_EQ(provider->requests(AdKind::Banner), 1);
        EXPECT_EQ(admob->size().width, c.width);
        EXPECT_EQ(admob->size().height, c.height);
        const engine::LocalAdProvider::BannerLayout l = provider->bannerLayout();
        EXPECT_EQ(l.width, static_cast<float>(c.width));
        EXPECT_EQ(l.height, static_cast<float>(c.height));
        EXPECT_EQ(l.anchorX, c.ax);
        EXPECT_EQ(l.anchorY, c.ay);
    }
}

TEST_F(Ads, FailedLoadsLogTheProvidersMessage) {
    boot(0);
    EXPECT_TRUE(logged("HandleFailedToReceiveAd event received with message: No fill"));
    EXPECT_TRUE(logged("HandleInterstitialFailedToLoad event received with message: No fill"));
}

TEST_F(Ads, ACoinsVideoPaysAThousandAndSavesIt) {
    boot(1);
    DataBase::shared()._data.Coins = 250;
    Variables::_rewardedAdType = Variables::RewardedType::COINS;
    ASSERT_TRUE(RewardedAdsController::Instance->IsRewardedAdAvailable());
    w.rt().trace().clearCapture();
    RewardedAdsController::Instance->ShowRewarded();
    EXPECT_EQ(DataBase::shared()._data.Coins, 1250);
    EXPECT_EQ(savedCoins(), 1250);
    auto coins = w.rt().trace().named("coins_changed");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]["new"], 1250);
    EXPECT_EQ(adEvents("rewarded", "rewarded").size(), 1u);
    EXPECT_FALSE(shown("NoVideo"));
    // The next video is asked for on close; it pays again, and only when watched.
    settle();
    RewardedAdsController::Instance->ShowRewarded();
    EXPECT_EQ(savedCoins(), 2250);
}

TEST_F(Ads, WithNoFillTheNoVideoPopupOpensAndNothingIsPaid) {
    boot(0);
    DataBase::shared()._data.Coins = 40;
    Variables::_rewardedAdType = Variables::RewardedType::COINS;
    RewardedAdsController::Instance->ShowRewarded();
    w.step();
    EXPECT_TRUE(shown("NoVideo"));
    EXPECT_EQ(DataBase::shared()._data.Coins, 40);
    EXPECT_TRUE(adEvents("rewarded", "rewarded").empty());
    EXPECT_TRUE(logged("add not avalible"));
}

TEST_F(Ads, DoubleRewardPaysTheLevelsRewardAgainOnceAndSavesIt) {
    boot(1);
    auto* reward = w.rt().findObjectOfType<levelcompleteReward>(true);
    ASSERT_NE(reward, nullptr);
    DataBase::shared()._data.Coins = 1000;  // the level's 300 already paid
    UIManager::instance->SwitchMenu("LevelComplete");
    w.step();
    reward->Stats(0, 0, 300, 300, 0, 1);
    auto* popup = w.rt().find("GameManager/LevelComplete")->getComponent<PopUpUI>();
    popup->DoubleReward();
    EXPECT_EQ(DataBase::shared()._data.Coins, 1300);
    EXPECT_EQ(savedCoins(), 1300);
    settle();
    popup->DoubleReward();  // a second video for the same level pays nothing more
    EXPECT_EQ(DataBase::shared()._data.Coins, 1300);
}

TEST_F(Ads, LevelUnlockVideoAddsALevelInChallengeModeUpToFourteen) {
    boot(1);
    struct Case {
        GameManager::GameMode mode;
        int before, after;
    } cases[] = {{GameManager::GameMode::ChallangeMode, 5, 6},
                 {GameManager::GameMode::ChallangeMode, 13, 14},
                 {GameManager::GameMode::ChallangeMode, 14, 14},
                 {GameManager::GameMode::OpenWorld, 5, 5}};
    for (const Case& c : cases) {
        GameManager::Instance->_currentGameMode = c.mode;
        DataBase::shared()._data.UnlockLevels = c.before;
        UIManager::instance->SwitchMenu("MainMenu");
        Variables::_rewardedAdType = Variables::RewardedType::LEVELUNLOCK;
        settle();
        RewardedAdsController::Instance->ShowRewarded();
        EXPECT_EQ(DataBase::shared()._data.UnlockLevels, c.after) << c.before;
        w.step();
        EXPECT_TRUE(shown("LevelSelection")) << c.before;
    }
}

TEST_F(Ads, DevicesOfTheExcludedMakersGetNoAdverts) {
    boot(1, "HONOR Magic5", "127.0.0.1:9");  // a probe address makes menu panels try
    EXPECT_TRUE(AdsIds_Zentrik::IsHuwaieDevice);
    EXPECT_TRUE(logged("This is a Huwaie Device"));
    EXPECT_FALSE(provider->initialized());
    AdsCaller::ShowBanner();
    UIManager::instance->SwitchMenu("LevelComplete");
    w.step();
    Variables::_rewardedAdType = Variables::RewardedType::COINS;
    RewardedAdsController::Instance->ShowRewarded();
    UIManager::instance->SwitchMenu("MainMenu");  // its panel's check fails: the direct interstitial path
    settle();
    UIManager::instance->SwitchMenu("LevelSelection");
    settle();
    EXPECT_TRUE(adEvents("banner").empty());
    EXPECT_TRUE(adEvents("interstitial", "show").empty());
    EXPECT_TRUE(adEvents("rewarded").empty());
    EXPECT_FALSE(shown("NoVideo"));  // a rewarded request does nothing at all
}

TEST(AdsDeviceRule, ModelsOfTheTwoMakersInAnyCase) {
    struct Case {
        const char* model;
        bool excluded;
    } cases[] = {{"HUAWEI P30", true}, {"Honor 9X", true}, {"xHuAwEiy", true},
                 {"Pixel 7", false},   {"Desktop", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(AdsIds_Zentrik::excludedMaker(c.model), c.excluded) << c.model;
}

TEST_F(Ads, GameEndWithNothingLoadedAsksFourTimesAndThenStaysQuiet) {
    boot(0);
    int before = provider->requests(AdKind::Interstitial);
    engine::SceneObject* popup = w.rt().find("GameManager")->findChild("LevelComplete");
    ASSERT_NE(popup, nullptr);
    auto* panel = popup->addComponent<Adscaller_Zentrik>();
    panel->adLocation = Adscaller_Zentrik::AdLocation::GameEnd;
    panel->AdsCall();
    EXPECT_EQ(panel->retries(), 4);
    EXPECT_EQ(AdsIds_Zentrik::adsCount, 1);
    settle();
    EXPECT_EQ(provider->requests(AdKind::Interstitial), before + 4);
    EXPECT_EQ(w.rt().system<engine::Stores>()->prefs.getInt("AdsShow"), 1);

    // Loaded since: the count keeps the sequence off, but the direct attempt shows and resets it.
    engine::AdProviderSettings s = provider->settings();
    s.fillRate = 1;
    provider->configure(s);
    AdMob_Zentrik::Instance->IsInterstitialReady();
    settle();
    ASSERT_TRUE(provider->isLoaded(AdKind::Interstitial));
    panel->AdsCall();
    EXPECT_TRUE(adEvents("interstitial", "show").empty());
    panel->AdmobInterstitail();
    EXPECT_EQ(adEvents("interstitial", "show").size(), 1u);
    EXPECT_EQ(panel->retries(), 0);
}

TEST_F(Ads, TheFirstMainMenuShowingOfARunShowsNoInterstitial) {
    boot(1);
    engine::SceneObject* mainMenu = w.rt().find("GameManager")->findChild("MainMenu");
    ASSERT_NE(mainMenu, nullptr);
    auto* menu = mainMenu->getComponent<Adscaller_Zentrik>();
    ASSERT_NE(menu, nullptr);
    menu->AdsCall();
    EXPECT_EQ(AdsIds_Zentrik::adsCount, 1);
    EXPECT_TRUE(adEvents("interstitial", "show").empty());
    menu->AdsCall();
    EXPECT_EQ(adEvents("interstitial", "show").size(), 1u);
}

// ---- the connectivity check ----

TEST(AdsConnectivity, AnswerByTimeAndRoundTrip) {
    struct Case {
        bool inTime;
        int ms;
        bool connected;
    } cases[] = {
        {true, 0, true}, {true, 119, true}, {true, 120, false}, {true, -1, false}, {false, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckInternetPing_Zentrik::answerFor(c.inTime, c.ms), c.connected)
            << c.inTime << " " << c.ms;
}

TEST_F(Ads, TheCheckAnswersOnceInALaterFrameAndDropsCallsWhileBusy) {
    testing_support::LoopbackListener listener;
    ASSERT_TRUE(listener.listening());
    boot(1, "Desktop", listener.address());
    CheckInternetPing_Zentrik* check = CheckInternetPing_Zentrik::instance.get();
    ASSERT_NE(check, nullptr);
    std::vector<bool> first, second;
    check->CheckInternetConnection([&](bool ok, engine::Ping*) { first.push_back(ok); });
    check->CheckInternetConnection([&](bool ok, engine::Ping*) { second.push_back(ok); });
    EXPECT_TRUE(first.empty());  // never inside the call
    for (int i = 0; i < 200 && check->busy(); ++i) w.step();
    listener.close();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0]);
    EXPECT_TRUE(second.empty());

    // Nobody listens on the probe now: not connected.
    check->CheckInternetConnection([&](bool ok, engine::Ping*) { second.push_back(ok); });
    for (int i = 0; i < 200 && check->busy(); ++i) w.step();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(second[0]);
}

TEST_F(Ads, WithNoProbeConfiguredTheCheckSaysNotConnected) {
    boot(1);
    std::vector<bool> got;
    CheckInternetPing_Zentrik::instance->CheckInternetConnection(
        [&](bool ok, engine::Ping*) { got.push_back(ok); });
    w.step();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0]);
}

}  // namespace

// ---- the developer test screens ----

namespace {

struct AdsTestScreen : Ads {
    engine::Ref<engine::SceneObject> screen;
    // The developers' scene alone (its advert objects and the screen), away from the menus' own adverts.
    void open() {
        w.attachGame();
        w.rt().trace().setCapture(true);
        provider = w.rt().system<engine::LocalAdProvider>();
        engine::AdProviderSettings settings;
        settings.loadSeconds = 0.2f;
        provider->configure(settings);
        w.rt().system<engine::AppServices>()->setDeviceModel("Desktop");
        ASSERT_TRUE(w.rt().loadScene("AdsTest"));
        w.step();
        engine::SceneObject* canvas = w.rt().find("Canvas");
        ASSERT_NE(canvas, nullptr);
        screen = canvas->findChild("AdsTestScreen");
        ASSERT_TRUE(screen);
        settle();
    }
    void press(const char* path) {
        ASSERT_TRUE(screen);
        engine::SceneObject* o = screen->findChild(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_NE(o->getComponent<engine::Button>(), nullptr) << path;
        o->getComponent<engine::Button>()->press();
    }
    bool panelShown(const char* name) { return screen && screen->findChild(name)->activeSelf(); }
    // Presses a button and waits out the advert component's start-up delay; the one `ad` event of the
    // kind and action the press added, or null.
    nlohmann::json pressGives(const char* button, const char* kind, const char* action) {
        const size_t before = adEvents(kind, action).size();
        press(button);
        settle();
        auto after = adEvents(kind, action);
        return after.size() == before + 1 ? after.back() : nlohmann::json();
    }
};

struct Ask {
    const char* button;
    const char* kind;
    const char* action;
    const char* placement;  // null: the banner's own, from when it was loaded
};

TEST_F(AdsTestScreen, ItsButtonsSwitchThePanelsAndAskTheAdvertComponentForEachKind) {
    open();
    EXPECT_TRUE(panelShown("FirstPanel"));
    EXPECT_FALSE(panelShown("SecondPanel"));
    const Ask asks[] = {{"FirstPanel/RequestBanner", "banner", "request", "AdsTest"},
                        {"FirstPanel/RequestNative", "native", "request", "AdsTest"},
                        {"FirstPanel/ShowInterstitial", "interstitial", "show", "AdsTest"},
                        {"FirstPanel/ShowRewarded", "rewarded", "show", "AdsTest"}};
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.button);
        nlohmann::json e = pressGives(a.button, a.kind, a.action);
        ASSERT_TRUE(e.is_object());
        EXPECT_EQ(e["placement"], a.placement);
    }
    EXPECT_TRUE(provider->isLoaded(AdKind::Native));
    press("FirstPanel/Next");
    EXPECT_FALSE(panelShown("FirstPanel"));
    EXPECT_TRUE(panelShown("SecondPanel"));
    press("SecondPanel/Back");
    EXPECT_TRUE(panelShown("FirstPanel"));
    EXPECT_FALSE(panelShown("SecondPanel"));
}

TEST_F(AdsTestScreen, TheCallerPanelGoesThroughTheGamesEntryPoints) {
    open();
    ASSERT_TRUE(pressGives("FirstPanel/RequestBanner", "banner", "loaded").is_object());
    press("FirstPanel/Next");
    const Ask calls[] = {{"SecondPanel/HideBanner", "banner", "hide", nullptr},
                         {"SecondPanel/ShowBanner", "banner", "show", nullptr},
                         {"SecondPanel/ShowInterstitial", "interstitial", "show", "AdsTest"},
                         {"SecondPanel/ShowRewarded", "rewarded", "show", "AdsTest"}};
    for (const Ask& c : calls) {
        SCOPED_TRACE(c.button);
        nlohmann::json e = pressGives(c.button, c.kind, c.action);
        ASSERT_TRUE(e.is_object());
        if (c.placement) {
            EXPECT_EQ(e["placement"], c.placement);
        }
    }
    // The build has no scene of that name: the screen says so and stays.
    const std::string scene = w.rt().activeScene().name;
    press("SecondPanel/LoadGamePlay");
    w.step();
    EXPECT_TRUE(w.logs().contains("no scene GamePlay to load"));
    EXPECT_EQ(w.rt().activeScene().name, scene);
    EXPECT_TRUE(screen);
}

}  // namespace

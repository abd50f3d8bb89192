// The local ads provider: loading after its delay, fill, showing headless and in a window (the panel's
// countdown and close button), and its `ad` trace events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/services/ad_provider.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::AdKind;

// Each test gets its own world and provider, and follows one path: configure sets the fill and the
// delays, load takes the callbacks made by listen, and w.run moves time forward until the request
// is answered. What happened is then read from two records, the callbacks in heard and the trace
// events in adEvents. Both keep their order, so a test can compare a whole sequence and also catch
// an extra or missing step.
struct Provider : ::testing::Test {
    testing_support::TestWorld w;
    engine::LocalAdProvider* ads = nullptr;
    // One line per callback, in call order. The name given to listen comes first, so two requests
    // in one test can be told apart.
    std::vector<std::string> heard;

    void SetUp() override {
        w.attachGame();
        // adEvents reads the captured events, so capture is turned on before a test makes its
        // first request.
        w.rt().trace().setCapture(true);
        ads = w.rt().system<engine::LocalAdProvider>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use ads without
        // checking it again.
        ASSERT_NE(ads, nullptr);
    }
    // Builds fresh settings on each call, so whatever isn't set here goes back to its default,
    // including the network name that the expected events spell out as Local.
    void configure(float fill, float loadSeconds = 0.5f, float showSeconds = 2) {
        engine::AdProviderSettings s;
        s.fillRate = fill;
        s.loadSeconds = loadSeconds;
        s.showSeconds = showSeconds;
        ads->configure(s);
    }
    // The callbacks run after listen has returned, so each one keeps its own copy of who; they
    // write to this fixture's heard.
    engine::AdEvents listen(const std::string& who) {
        engine::AdEvents e;
        e.loaded = [this, who] { heard.push_back(who + " loaded"); };
        e.failedToLoad = [this, who](const std::string& m) { heard.push_back(who + " failed: " + m); };
        e.opened = [this, who] { heard.push_back(who + " opened"); };
        e.closed = [this, who] { heard.push_back(who + " closed"); };
        e.earnedReward = [this, who] { heard.push_back(who + " reward"); };
        return e;
    }
    // The `ad` events as "kind action placement network".
    std::vector<std::string> adEvents() {
        std::vector<std::string> out;
        // Other systems' events are passed over, so the expected lists hold ad events alone.
        for (const auto& e : w.rt().trace().captured())
            if (e["event"] == "ad")
                out.push_back(e["kind"].get<std::string>() + " " + e["action"].get<std::string>() + " " +
                              e["placement"].get<std::string>() + " " + e["network"].get<std::string>());
        return out;
    }
};

TEST_F(Provider, AFilledRewardedVideoLoadsAfterItsDelayAndPaysWhenShownHeadless) {
    configure(1, 0.5f);
    ads->load(AdKind::Rewarded, "unit-r", "Shop", listen("r"));
    // 0.3 s of the 0.5 s delay: still loading. The second run brings it to 0.6 s, past the delay.
    w.run(0.3);
    EXPECT_FALSE(ads->isLoaded(AdKind::Rewarded));
    EXPECT_FALSE(ads->show(AdKind::Rewarded, "Shop"));  // not loaded yet: nothing shown
    w.run(0.3);
    ASSERT_TRUE(ads->isLoaded(AdKind::Rewarded));
    // Shown under another placement than it was loaded for: the request and loaded events below
    // keep Shop, while show, rewarded and closed carry LevelComplete.
    EXPECT_TRUE(ads->show(AdKind::Rewarded, "LevelComplete"));
    // No time runs between show and this check, so a headless show has called opened, reward and
    // closed, in that order, before it returns.
    EXPECT_EQ(heard, (std::vector<std::string>{"r loaded", "r opened", "r reward", "r closed"}));
    EXPECT_FALSE(ads->isLoaded(AdKind::Rewarded));  // shown once: a new request is needed
    EXPECT_EQ(adEvents(),
              (std::vector<std::string>{"rewarded request Shop Local", "rewarded not_ready Shop Local",
                                        "rewarded loaded Shop Local", "rewarded show LevelComplete Local",
                                        "rewarded rewarded LevelComplete Local",
                                        "rewarded closed LevelComplete Local"}));
}

TEST_F(Provider, NoFillAndMissingUnitIdsFailTheLoad) {
    configure(0, 0.1f);
    ads->load(AdKind::Interstitial, "unit-i", "Pause", listen("i"));
    w.run(0.2);
    // Changed only after the first request has had its answer. With the fill now at 1, the missing
    // id is the one reason left for the second load to fail.
    configure(1, 0.1f);
    ads->load(AdKind::Rewarded, "", "Shop", listen("r"));  // no id configured: never filled
    w.run(0.2);
    EXPECT_FALSE(ads->isLoaded(AdKind::Interstitial));
    EXPECT_FALSE(ads->isLoaded(AdKind::Rewarded));
    EXPECT_FALSE(ads->show(AdKind::Interstitial, "Pause"));
    EXPECT_EQ(heard, (std::vector<std::string>{"i failed: No fill", "r failed: No ad unit id configured"}));
}

// The first request would be due at 0.2 s; the second, made at 0.1 s, is due at 0.3 s. The check
// at 0.25 s would find an ad if the first were still alive, and the one at 0.35 s finds the
// second's.
TEST_F(Provider, ANewRequestReplacesTheOneBefore) {
    configure(1, 0.2f);
    ads->load(AdKind::Interstitial, "unit-i", "A", listen("first"));
    w.run(0.1);
    ads->load(AdKind::Interstitial, "unit-i", "B", listen("second"));
    w.run(0.15);
    EXPECT_FALSE(ads->isLoaded(AdKind::Interstitial));  // the second one's delay started later
    w.run(0.1);
    EXPECT_TRUE(ads->isLoaded(AdKind::Interstitial));
    // The replaced request hears nothing at all, not even a failure, yet it still counts in
    // requests below.
    EXPECT_EQ(heard, std::vector<std::string>{"second loaded"});
    EXPECT_EQ(ads->requests(AdKind::Interstitial), 2);
}

TEST_F(Provider, ANativeAdLoadsInItsOwnSlotAndIsNeverShownFullScreen) {
    configure(1, 0.1f);
    ads->load(AdKind::Native, "unit-n", "AdsTest", listen("n"));
    w.run(0.2);
    EXPECT_TRUE(ads->isLoaded(AdKind::Native));
    EXPECT_FALSE(ads->isLoaded(AdKind::Interstitial));
    EXPECT_FALSE(ads->show(AdKind::Native, "AdsTest"));
    EXPECT_TRUE(ads->isLoaded(AdKind::Native));  // still there for the game to lay out
    EXPECT_EQ(heard, std::vector<std::string>{"n loaded"});
    // The refused show leaves no event here, unlike a show before loading, which is traced as
    // not_ready.
    EXPECT_EQ(adEvents(),
              (std::vector<std::string>{"native request AdsTest Local", "native loaded AdsTest Local"}));
}

TEST_F(Provider, TheBannerShowsWhileLoadedAndNotHidden) {
    configure(1, 0.1f);
    // Loaded with no callbacks set: the provider has to manage without them.
    ads->load(AdKind::Banner, "unit-b", "GamePlay", {});
    EXPECT_FALSE(ads->bannerVisible());
    w.run(0.2);
    // Loading alone makes the banner visible; showBanner is needed only to undo hideBanner.
    EXPECT_TRUE(ads->bannerVisible());
    ads->hideBanner();
    EXPECT_FALSE(ads->bannerVisible());
    ads->showBanner();
    EXPECT_TRUE(ads->bannerVisible());
    ads->destroy(AdKind::Banner);
    EXPECT_FALSE(ads->bannerVisible());
}

TEST_F(Provider, InAWindowTheAdIsAPanelThatClosesOnlyAfterItsCountdown) {
    configure(1, 0.1f, 2);
    ads->setWindowed(true);
    ads->load(AdKind::Rewarded, "unit-r", "Shop", listen("r"));
    w.run(0.2);
    ASSERT_TRUE(ads->show(AdKind::Rewarded, "Shop"));
    ASSERT_TRUE(ads->showing());
    engine::SceneObject* close = w.rt().find("AdOverlay/Panel/Close");
    ASSERT_NE(close, nullptr);
    w.step();
    auto* countdown = w.rt().find("AdOverlay/Panel/Countdown")->getComponent<engine::Text>();
    EXPECT_EQ(countdown->text, "Ends in 2");
    EXPECT_FALSE(close->getComponent<engine::Button>()->interactable);
    // The click reports true although the button is not interactable, so its result doesn't tell
    // whether the panel closed; the next two checks do.
    EXPECT_TRUE(w.click("AdOverlay/Panel/Close"));  // too early: the panel stays
    EXPECT_TRUE(ads->showing());
    EXPECT_EQ(heard, (std::vector<std::string>{"r loaded", "r opened"}));
    // Runs past the 2 s countdown. The panel stays up until it is clicked, so the close pointer
    // found earlier still holds.
    w.run(2.1);
    EXPECT_TRUE(close->getComponent<engine::Button>()->interactable);
    EXPECT_TRUE(w.click("AdOverlay/Panel/Close"));
    w.step();
    EXPECT_FALSE(ads->showing());
    EXPECT_EQ(w.rt().find("AdOverlay"), nullptr);
    // The reward was absent while the countdown ran: in a window it isn't paid at opening, as the
    // earlier check of heard shows.
    EXPECT_EQ(heard, (std::vector<std::string>{"r loaded", "r opened", "r reward", "r closed"}));
}

TEST_F(Provider, HouseAdvertsShowTheirPictureAndNameInTurnAndKeepTheCountdownAndClose) {
    // Five entries, two usable: one lacks a picture, one lacks a name, and the 7 is not an object.
    // Reading must skip these without failing.
    engine::AdProviderSettings s = engine::AdProviderSettings::fromJson(nlohmann::json::parse(R"({
        "fillRate": 1, "loadSeconds": 0.1, "showSeconds": 1,
        "house": [{"name": "Excavator", "picture": "pictures/excavator.png"},
                  {"name": "Open World", "picture": "pictures/open_world.png"},
                  {"name": "no picture"}, {"picture": "no name.png"}, 7]})"));
    ASSERT_EQ(s.house.size(), 2u) << "an entry without both a name and a picture is skipped";
    ads->configure(s);
    ads->setWindowed(true);
    // Three showings, interstitials and a rewarded video alike: the adverts in turn, then the first again.
    const struct {
        AdKind kind;
        const char* name;
        const char* picture;
    } shows[] = {{AdKind::Interstitial, "Excavator", "pictures/excavator.png"},
                 {AdKind::Rewarded, "Open World", "pictures/open_world.png"},
                 {AdKind::Interstitial, "Excavator", "pictures/excavator.png"}};
    // The turn is shared by all kinds: the rewarded video takes the second advert, and the next
    // interstitial wraps round to the first rather than keeping a count of its own.
    for (const auto& show : shows) {
        SCOPED_TRACE(show.name);
        // Cleared for each showing, so the counts at the end of the loop belong to this one alone.
        heard.clear();
        ads->load(show.kind, "unit", "LevelComplete", listen("ad"));
        w.run(0.2);
        ASSERT_TRUE(ads->show(show.kind, "LevelComplete"));
        w.step();
        engine::SceneObject* pic = w.rt().find("AdOverlay/Panel/Picture");
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->getComponent<engine::Image>()->sprite, show.picture);
        EXPECT_EQ(w.rt().find("AdOverlay/Panel/Name")->getComponent<engine::Text>()->text, show.name);
        EXPECT_EQ(w.rt().find("AdOverlay/Panel/Countdown")->getComponent<engine::Text>()->text, "Ends in 1");
        w.run(1.1);
        EXPECT_TRUE(w.click("AdOverlay/Panel/Close"));
        w.step();
        EXPECT_FALSE(ads->showing());
        const bool rewarded = show.kind == AdKind::Rewarded;
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "ad reward"), rewarded ? 1 : 0);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "ad closed"), 1);
    }
}

TEST(AdProviderSettings, ReadFromConfigurationWithClampsAndDefaults) {
    // Numbers out of range are clamped (3 to 1, -1 to 0), while a value of the wrong type, the
    // "x", leaves the default in place.
    auto s = engine::AdProviderSettings::fromJson(nlohmann::json::parse(
        R"({"fillRate": 3, "loadSeconds": -1, "showSeconds": "x", "network": "Here"})"));
    EXPECT_EQ(s.fillRate, 1);
    EXPECT_EQ(s.loadSeconds, 0);
    EXPECT_EQ(s.showSeconds, engine::AdProviderSettings{}.showSeconds);
    EXPECT_EQ(s.network, "Here");
    // A number is not turned into text: the 5 reads as no id.
    auto ids = engine::AdUnitIds::fromJson(nlohmann::json::parse(R"({"bannerId": "b", "rewardedId": 5})"));
    EXPECT_EQ(ids.banner, "b");
    EXPECT_EQ(ids.rewarded, "");
}

}  // namespace

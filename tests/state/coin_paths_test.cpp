// Every way the game pays or charges coins, at the ends of the range: a gain at the top stops at the
// largest balance with a warning, is used up as usual and is saved as the largest; a price at zero coins
// is refused with nothing bought and no file touched.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "ads/rewarded_ads_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/key_value_store.hpp"
#include "engine/services/clock.hpp"
#include "engine/ui/text.hpp"
#include "flow/game_manager.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/references.hpp"
#include "openworld/coin_controller.hpp"
#include "openworld/mission_controller.hpp"
#include "openworld/open_world_manager.hpp"
#include "state/coins.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/auto_rotate.hpp"
#include "ui/coins_counter.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/ui_manager.hpp"
#include "ui/vehical_selection.hpp"

namespace {

// One run of the game from a fresh data folder, with the screens and files the cases look at.
struct Game {
    testing_support::TestWorld w;

    // A fatal ASSERT cannot be used in a constructor, so a failed boot is only recorded and the
    // case runs on. Capture is turned on here because the checks later read events back with
    // trace().named().
    Game() {
        EXPECT_TRUE(w.bootToMenuScene());
        w.rt().trace().setCapture(true);
    }
    UIManager& ui() { return *UIManager::instance; }
    // Paths are relative to GameManager, unlike those given to w.click(), which carry the
    // "GameManager/" prefix. The result can be null, and shown() treats that as not shown.
    engine::SceneObject* menu(const std::string& path) { return w.rt().find("GameManager")->findChild(path); }
    bool shown(const std::string& path) { return menu(path) && menu(path)->activeInHierarchy(); }
    // A number on screen; nullopt when the text is not one.
    std::optional<long long> number(const std::string& path) {
        engine::SceneObject* o = menu(path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        long long v = 0;
        // Parsing into a long long lets a value past INT_MAX come back as itself, so the caller
        // can see it. An int would fail to parse and the display would look as if it held no
        // number.
        if (!t || std::from_chars(t->text.data(), t->text.data() + t->text.size(), v).ec != std::errc())
            return std::nullopt;
        return v;
    }
    std::string file(const char* name) {
        // Saves are written after they are asked for, so pending ones are finished before reading.
        // A file that cannot be read gives "<missing>", which still compares as text and is not
        // valid JSON.
        w.finishSaves();
        engine::FileRead f = engine::readRegularFile(engine::joinPath(w.dataDir(), name));
        return f.ok() ? f.text : std::string("<missing>");
    }
    // The balance as the next launch reads it, from the file itself and from its last good copy.
    long long saved(CoinBalance which, bool lastGood = false) {
        // lastGood has no effect for totalCoins, which is read from the profile store. In both
        // branches -1 stands for "not found", as no valid balance is negative.
        if (which == CoinBalance::totalCoins)
            return engine::KeyValueStore(engine::joinPath(w.dataDir(), "profile.kvs"))
                .getInt("totalCoins", -1);
        // Exceptions are turned off for the parse: text such as "<missing>" gives a discarded
        // value, which is not an object, and so ends as -1 instead of a throw.
        nlohmann::json j =
            nlohmann::json::parse(file(lastGood ? "DataBase.lastgood" : "DataBase"), nullptr, false);
        return j.is_object() ? j["_Data"].value("Coins", -1LL) : -1;
    }
    // Writes the field directly instead of going through CoinBalances, so the start value is set
    // whatever the balance was before. It is saved at once so that memory and file agree before
    // the case acts.
    void setBalance(CoinBalance which, int coins) {
        if (which == CoinBalance::Coins) {
            DataBase::shared()._data.Coins = coins;
            DataBase::shared().SaveDataToJson();
        } else {
            UserPrefs::totalCoins = coins;
            UserPrefs::Save();
        }
        // The top bar reads both balances when it opens; shown already, it is opened again.
        if (ui().TopBar && ui().TopBar->activeSelf()) {
            ui().setTopBar(false);
            ui().setTopBar(true);
        }
    }

    // A challenge level, played until its instructions are gone.
    void playLevel() {
        GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
        Variables::selectedLevel = 0;
        // A failed ASSERT leaves only this helper, not the test that called it. playOpenWorld()
        // loads the same scene 4, so the mode set beforehand is what tells the two apart.
        ASSERT_TRUE(w.rt().loadScene(4));
        w.step();
        w.run(5.1);
    }
    GamePlayManag* level() { return w.rt().findObjectOfType<GamePlayManag>(); }
    void completeLevel() {
        // Needs playLevel() first: level() searches the loaded scene and its result is used
        // without a null check.
        level()->LevelComplete();
        w.run(5.1);
    }
    // The open world's map, with play begun.
    void playOpenWorld() {
        GameManager::Instance->_currentGameMode = GameManager::GameMode::OpenWorld;
        Variables::selectedLevel = 0;
        ASSERT_TRUE(w.rt().loadScene(4));
        w.frames(2);
        w.run(5.3);
        ASSERT_TRUE(References::levelstart);
    }
    OpenWorldManager* openWorld() { return w.rt().findObjectOfType<OpenWorldManager>(); }
    void driveTo(engine::Vec3 p, float yaw = 0) {
        // Places the truck instead of driving it, 0.6 above the given point. The velocity is
        // zeroed so that earlier motion does not carry it off the spot during the three frames
        // that let the world react.
        engine::SceneObject* truck = References::Player.get();
        truck->transform().setPositionAndRotation(p + engine::Vec3(0, 0.6f, 0),
                                                  engine::fromEuler({0, yaw, 0}));
        truck->getComponent<engine::RigidBody>()->setVelocity({0, 0, 0});
        w.frames(3);
    }
    // Looked up afresh on each call, since a taken coin is removed later and a kept pointer would
    // then dangle.
    engine::SceneObject* coin() { return w.rt().find("OpenWorldArea/Coins/Coin2"); }
};

TEST(CoinPaths, EachGainAtTheTopOfTheRangeStopsAtTheLargestBalanceWithAWarningAndIsUsedUp) {
    struct Case {
        const char* what;
        CoinBalance which;
        // INT_MAX - 1 leaves room for one coin, so a payment of two or more passes the top. The
        // open-world coin starts at INT_MAX itself, where even a single coin is too many.
        int start;
        std::function<void(Game&)> reach;   // to the screen where the coins are paid
        std::function<void(Game&)> earn;    // the player's own action
        std::function<bool(Game&)> usedUp;  // the reward counts as taken
    } cases[] = {
        {"level reward", CoinBalance::Coins, INT_MAX - 1, [](Game& g) { g.playLevel(); },
         [](Game& g) { g.completeLevel(); },
         [](Game& g) {
             // Read from the saved record rather than from memory, so the unlocked level is shown
             // to have reached the disk. The && order keeps d unread unless the parse succeeded.
             DataBase::Data d;
             return g.shown("LevelComplete") && DataBase::fromJson(g.file("DataBase"), d) &&
                    d.UnlockLevels == 1;
         }},
        {"double reward", CoinBalance::Coins, INT_MAX - 1,
         [](Game& g) {
             // The level is completed here, before the start balance is set, so its ordinary
             // reward is already paid and only the doubling is measured.
             g.playLevel();
             g.completeLevel();
         },
         [](Game& g) { g.menu("LevelComplete")->getComponent<PopUpUI>()->DoubleReward(); },
         [](Game& g) { return g.w.rt().findObjectOfType<levelcompleteReward>()->NotMultiplayed; }},
        {"daily claim", CoinBalance::Coins, INT_MAX - 1,
         [](Game& g) {
             // A fixed time makes the claim independent of the machine's date. The screen is
             // closed and opened again after the clock is set, so that it opens under that time.
             g.w.rt().system<engine::ClockService>()->setFixed(
                 engine::ClockService::fromCivil(2026, 12, 24, 10, 0, 0));
             g.menu("DailyReward")->setActive(false);
             g.ui().SpecialMenus("DailyReward");
             g.w.step();
         },
         [](Game& g) { ASSERT_TRUE(g.w.click("GameManager/DailyReward/Strip/Day1")); },
         [](Game& g) {
             return engine::KeyValueStore(engine::joinPath(g.w.dataDir(), "profile.kvs"))
                        .getInt("LAST_REWARD", 0) == 1;
         }},
        {"reward wheel", CoinBalance::Coins, INT_MAX - 1,
         [](Game& g) {
             g.ui().SpecialMenus("RewardWheel");
             g.w.step();
         },
         [](Game& g) {
             ASSERT_TRUE(g.w.click("GameManager/RewardWheel/Dial/Hub"));
             g.w.run(0.5);
             ASSERT_TRUE(g.w.click("GameManager/RewardWheel/Dial/Hub"));
         },
         [](Game& g) {
             return g.menu("RewardWheel/Dial/Spinner")->getComponent<AutoRotate>()->iteration == 2 &&
                    g.shown("RewardWheel/Dial/watchVideoToRotateAgain");
         }},
        {"coin video", CoinBalance::Coins, INT_MAX - 1,
         [](Game& g) {
             // Waits for the ad to be ready, so that the action under test finds one to play.
             ASSERT_TRUE(
                 g.w.stepUntil([] { return RewardedAdsController::Instance->IsRewardedAdAvailable(); }));
         },
         [](Game&) { CoinsCounter::instance->WatchVideoCoins(); },
         [](Game& g) {
             int watched = 0;
             // The capture is cleared just before the action, so exactly one event means this
             // action earned one reward, not none and not two.
             for (const auto& e : g.w.rt().trace().named("ad"))
                 watched += e["kind"] == "rewarded" && e["action"] == "rewarded";
             return watched == 1;
         }},
        {"open-world mission", CoinBalance::totalCoins, INT_MAX - 1,
         [](Game& g) {
             g.playOpenWorld();
             std::vector<MissionController*> pads;
             g.w.rt().findObjectsOfType(pads);
             // The pad is picked by its mission number, not by its place in the search result, and
             // the truck is turned to the pad's own yaw.
             for (MissionController* m : pads)
                 if (m->ThisMission.MissionID == 1)
                     g.driveTo(m->transform().position(), m->transform().eulerAngles().y);
             ASSERT_TRUE(g.w.click("GameManager/HUD/MissionDetail/Accept"));
             ASSERT_TRUE(g.openWorld()->isMissionStart);
         },
         [](Game& g) {
             g.driveTo(g.w.rt().find("OpenWorldArea/DropAreas/Drop1")->transform().position());
             ASSERT_TRUE(g.w.click("GameManager/HUD/MissionClaim"));
         },
         [](Game& g) {
             // The setup asserted that the mission was running, so false here means the claim
             // ended it. The single event shows it was completed once.
             return !g.openWorld()->isMissionStart && g.w.rt().trace().named("mission_completed").size() == 1;
         }},
        {"open-world coin", CoinBalance::totalCoins, INT_MAX,
         [](Game& g) {
             // The truck is later aimed 1.2 below and 1.8 behind the coin. With the 0.6 that
             // driveTo() adds, it ends 0.6 below the coin's centre.
             g.playOpenWorld();
             ASSERT_TRUE(g.coin());
         },
         [](Game& g) { g.driveTo(g.coin()->transform().position() - engine::Vec3(0, 1.2f, 1.8f)); },
         // Taken, the coin shrinks and goes a few seconds later.
         [](Game& g) { return !g.coin() || g.coin()->getComponent<CoinController>()->taken(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        // The order matters: reaching the screen may pay coins or write logs, so the balance is
        // set after it, and logs and trace are cleared last. What is checked below then comes from
        // the action alone.
        c.reach(g);
        g.setBalance(c.which, c.start);
        g.w.logs().clear();
        g.w.rt().trace().clearCapture();
        c.earn(g);
        // The displays count on for a while: neither shows a balance there cannot be meanwhile.
        std::string impossible;
        // The displays are sampled after each step, because a counter could pass through a wrong
        // value and still end on the right one. A display without a number is skipped.
        for (int f = 0; f < 180; ++f) {
            g.w.step();
            for (const char* display : {"TopBar/Coins", "TopBar/ModeCoins"})
                if (auto v = g.number(display); v && (*v < 0 || *v > INT_MAX))
                    impossible = std::string(display) + " " + std::to_string(*v);
        }
        EXPECT_EQ(impossible, "");
        EXPECT_TRUE(c.usedUp(g));
        EXPECT_EQ(CoinBalances::get(c.which), INT_MAX);
        EXPECT_EQ(g.saved(c.which), INT_MAX);
        if (c.which == CoinBalance::Coins) {
            // Only the DataBase record has a last good copy to compare here.
            EXPECT_EQ(g.saved(c.which, true), INT_MAX);
        }
        const std::string name = c.which == CoinBalance::Coins ? "Coins" : "totalCoins";
        int warned = 0;
        // rfind with position 0 tests for a prefix, so a "totalCoins" line cannot pass as "Coins".
        // The prefix holds the start balance, as in "Coins 2147483646 + ", while the amount after
        // it is left open.
        for (const auto& l : g.w.logs().lines())
            warned += l.level == engine::LogLevel::Warning &&
                      l.text.rfind(name + " " + std::to_string(c.start) + " + ", 0) == 0 &&
                      l.text.find(" is past the largest balance; 2147483647 is used") != std::string::npos;
        EXPECT_GE(warned, 1);
        for (const auto& e : g.w.rt().trace().named("coins_changed")) {
            // A wrapped sum would show as a negative number: in 32 bits, 2147483646 + 2 becomes
            // -2147483648.
            EXPECT_GE(e["old"].get<long long>(), 0);
            EXPECT_GE(e["new"].get<long long>(), 0);
        }
        // On the main menu the player sees the largest balance.
        g.ui().SwitchMenu("MainMenu");
        g.w.step();
        // value_or(-1) turns a missing display into a failed comparison instead of an exception.
        EXPECT_EQ(g.number(c.which == CoinBalance::Coins ? "TopBar/Coins" : "TopBar/ModeCoins").value_or(-1),
                  INT_MAX);
    }
}

// The balance is set before the screen is reached, the reverse of the test above, so the screens
// open with zero coins already in place.
TEST(CoinPaths, EachPriceAtZeroCoinsIsRefusedWithNothingBoughtAndNoFileChanged) {
    struct Case {
        const char* what;
        CoinBalance which;
        std::function<void(Game&)> reach;
        const char* buy;  // the button that pays
        std::function<bool(Game&)> bought;
    } cases[] = {
        {"a machine", CoinBalance::Coins,
         [](Game& g) {
             Variables::selectedLevel = 0;
             ASSERT_TRUE(g.w.rt().loadScene("Garage"));
             g.w.frames(3);
             g.menu("SelectionMenu")->getComponent<VehicalSelection>()->RightClick();  // a model not owned
             g.w.step();
         },
         "GameManager/SelectionMenu/BuyButton",
         [](Game& g) {
             auto* vs = g.menu("SelectionMenu")->getComponent<VehicalSelection>();
             // Index 1 is the model that the single RightClick() moves to, under the machine type
             // now selected.
             return UserPrefs::VehicalUnlockArray[static_cast<size_t>(vs->type())][1];
         }},
        {"a level", CoinBalance::Coins,
         [](Game& g) {
             // With two levels unlocked, pressing 3 brings up the offer to buy. Any other count
             // afterwards means something was bought.
             DataBase::shared()._data.UnlockLevels = 2;
             DataBase::shared().SaveDataToJson();
             g.ui().SwitchMenu("LevelSelection");
             g.w.step();
             g.menu("LevelSelection")->getComponent<LevelSelectionMenu>()->OnLevelButtonPress(3);
             ASSERT_TRUE(g.shown("Unlock"));
         },
         "GameManager/Unlock/Card/Coins", [](Game&) { return DataBase::shared()._data.UnlockLevels != 2; }},
        {"a mode", CoinBalance::totalCoins,
         [](Game& g) {
             g.ui().SwitchMenu("ModeSelection");
             g.w.step();
             ASSERT_TRUE(g.w.click("GameManager/ModeSelection/Cards/OpenWorld"));
             ASSERT_TRUE(g.shown("UnlockModePopup"));
         },
         "GameManager/UnlockModePopup/BG/PriceButton",
         [](Game&) { return bool(UserPrefs::modeUnlockArray[1]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.setBalance(c.which, 0);
        c.reach(g);
        // These are taken after the setup, which may itself save. file() finishes pending writes
        // first, and the trace is cleared only afterwards, so those writes are not counted against
        // the refusal.
        const std::string record = g.file("DataBase"), lastGood = g.file("DataBase.lastgood"),
                          profile = g.file("profile.kvs");
        g.w.rt().trace().clearCapture();
        ASSERT_TRUE(g.w.click(c.buy));
        g.w.frames(3);
        EXPECT_TRUE(g.shown("NotEnoughCoins"));
        EXPECT_FALSE(c.bought(g));
        EXPECT_EQ(CoinBalances::get(c.which), 0);
        EXPECT_TRUE(g.w.rt().trace().named("coins_changed").empty());
        // An event can reveal a file rewritten with the same bytes, which the comparisons below
        // could not tell apart.
        EXPECT_TRUE(g.w.rt().trace().named("file_saved").empty());
        // Reading through file() again finishes any save the click queued, so a late write would
        // show up as a difference.
        EXPECT_EQ(g.file("DataBase"), record);
        EXPECT_EQ(g.file("DataBase.lastgood"), lastGood);
        EXPECT_EQ(g.file("profile.kvs"), profile);
    }
}

}  // namespace

// Menu switching on the real start-up scene's canvas.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/ui/text.hpp"
#include "flow/game_manager.hpp"
#include "state/coins.hpp"
#include "state/constants.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/ui_manager.hpp"

namespace {

// Drives the menu manager on the live start-up scene and checks which panels are active after
// switches, back presses, overlays, delays and coin gains. A test gets a fresh world that SetUp
// boots into the menu scene, and a failed boot skips the test body, so `ui` is set whenever a body
// runs. Tests act by calling the manager directly or by clicking and pressing keys through the
// world, then read the panels' own active flags. Main menus are read through the manager's
// `allMenus` list, while overlays, bars and buttons are looked up by name under the GameManager
// object. Delayed effects need the world stepped or run for a while before they are checked.
struct Menus : ::testing::Test {
    testing_support::TestWorld w;
    UIManager* ui = nullptr;
    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        ASSERT_TRUE(UIManager::instance);
        ui = UIManager::instance.get();
    }
    engine::SceneObject* panel(const std::string& name) {
        return w.rt().find("GameManager")->findChild(name);
    }
    // A panel that does not exist counts as hidden, so a false result does not show that the name
    // is right.
    bool shown(const std::string& name) { return panel(name) && panel(name)->activeSelf(); }
    // The names come in the order of `allMenus`. Comparing the result with a one-name list checks
    // two things at once: that menu is up and no other main menu is.
    std::vector<std::string> visibleMenus() {
        std::vector<std::string> v;
        for (auto& m : ui->allMenus)
            if (m.menu && m.menu->activeSelf()) v.push_back(m.name);
        return v;
    }
};

TEST_F(Menus, BackTargetsFollowTheMenuShown) {
    ui->BackButton();  // right after start the back target is the main menu
    EXPECT_EQ(visibleMenus(), std::vector<std::string>{"MainMenu"});
    struct Case {
        const char* show;
        const char* back;
    } cases[] = {
        {"SelectionMenu", "LevelSelection"}, {"LevelSelection", "MainMenu"}, {"Setting", "MainMenu"}};
    UserPrefs::isTutorialFinished = true;
    for (auto& c : cases) {
        SCOPED_TRACE(c.show);
        ui->SwitchMenu(c.show);
        EXPECT_EQ(visibleMenus(), std::vector<std::string>{c.show});
        ui->BackButton();
        EXPECT_EQ(visibleMenus(), std::vector<std::string>{c.back});
        // The menu shown, not the back target it sets, names the switch and decides the back button.
        EXPECT_EQ(ui->currentMenu().name, c.back);
        // The trace is checked too: its last menu_shown event must name the menu that the back
        // button reached, not the one left.
        EXPECT_EQ(w.rt().trace().named("menu_shown").back().at("name"), c.back);
        EXPECT_EQ(shown("BackButton"), std::string(c.back) != "MainMenu");
    }
    // SelectionMenu points the back target at LevelSelection, so finding that value after the next
    // switch shows that LevelComplete did not write one of its own.
    ui->SwitchMenu("SelectionMenu");
    ui->SwitchMenu("LevelComplete");  // leaves the back target alone
    EXPECT_EQ(ui->PreviousMenu, "LevelSelection");
}

TEST_F(Menus, BackFromTheModeScreenReturnsToTheScreenThatOpenedIt) {
    // A fresh profile: the open world is not bought, so its main menu button leads to the mode screen.
    struct Case {
        const char* what;
        // ASSERT_TRUE needs a function that returns void. A failure inside leaves only the lambda,
        // and the check for ModeSelection after `c.open()` is what ends the test.
        std::function<void()> open;
        const char* back;
    } cases[] = {
        {"the main menu's modes button", [&] { ASSERT_TRUE(w.click("GameManager/MainMenu/Modes")); },
         "MainMenu"},
        {"the main menu's locked open world", [&] { ASSERT_TRUE(w.click("GameManager/MainMenu/OpenWorld")); },
         "MainMenu"},
        {"the machine selection",
         [&] {
             // The manager outlives this scene change, so `ui` is still used afterwards. The
             // garage is given three frames before its menu is read.
             ASSERT_TRUE(w.rt().loadScene("Garage"));
             w.frames(3);
             ASSERT_EQ(visibleMenus(), std::vector<std::string>{"SelectionMenu"});
             ui->SwitchMenu("ModeSelection");
             w.step();
         },
         "SelectionMenu"},
    };
    // Back by its button, and by the back key (Escape).
    const std::function<bool()> backs[] = {[&] { return w.click("GameManager/BackButton"); },
                                           [&] {
                                               // Press and release each get a step of their own, so
                                               // the key is seen down and then up again before
                                               // another round presses it.
                                               w.key(engine::KeyCode::Escape, true);
                                               w.step();
                                               w.key(engine::KeyCode::Escape, false);
                                               w.step();
                                               return true;
                                           }};
    for (const Case& c : cases)
        for (size_t b = 0; b < std::size(backs); ++b) {
            SCOPED_TRACE(std::string(c.what) + (b ? ", the back key" : ", the button"));
            // Going through the main menu first gives the rounds a common start, so the back
            // target left by the round before cannot decide this one.
            ui->SwitchMenu("MainMenu");
            w.step();
            c.open();
            ASSERT_EQ(visibleMenus(), std::vector<std::string>{"ModeSelection"});
            ASSERT_TRUE(backs[b]());
            EXPECT_EQ(visibleMenus(), std::vector<std::string>{c.back});
            EXPECT_EQ(shown("BackButton"), std::string(c.back) != "MainMenu");
        }
    EXPECT_FALSE(w.logs().contains("no VehicalSelectionManager"));
}

TEST_F(Menus, StoreAndBackButtonRules) {
    // The order of the rows matters, because -1 compares with what the row before left. HUD
    // follows LevelSelection and so must keep the store button shown, while Instruction follows
    // SelectionMenu and must keep it hidden.
    struct Case {
        const char* show;
        int store;  // 1 shown, 0 hidden, -1 unchanged
        bool back;
    } cases[] = {{"MainMenu", 1, false},
                 {"Setting", 0, true},
                 {"LevelSelection", 1, true},
                 {"HUD", -1, false},
                 {"SelectionMenu", 0, true},
                 {"Instruction", -1, false},
                 {"LevelFail", -1, false},
                 {"Setting", 0, true},
                 {"LevelComplete", -1, false},
                 {"NoSuchMenu", -1, true},
                 {"", -1, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.show);
        bool before = shown("StoreButton");
        ui->SwitchMenu(c.show);
        EXPECT_EQ(shown("StoreButton"), c.store < 0 ? before : c.store == 1);
        EXPECT_EQ(shown("BackButton"), c.back);
    }
    // Setting points the back target at the main menu, and the two switches after it, which show
    // no menu, must leave it there.
    ui->SwitchMenu("Setting");
    ui->SwitchMenu("");
    EXPECT_TRUE(visibleMenus().empty());
    ui->SwitchMenu("NoSuchMenu");
    EXPECT_TRUE(visibleMenus().empty());
    EXPECT_EQ(ui->PreviousMenu, "MainMenu");
}

TEST_F(Menus, SubMenusStayOpenAcrossSwitchesAndSpecialMenusOnlyTurnOn) {
    // Sub menus are a layer of their own: a main menu switch does not close one, but opening
    // another sub menu does.
    ui->SubMenu("NotEnoughCoins");
    ui->SwitchMenu("LevelSelection");
    EXPECT_TRUE(shown("NotEnoughCoins"));
    EXPECT_EQ(ui->currentsubMenu.name, "NotEnoughCoins");
    ui->SubMenu("NoVideo");
    EXPECT_FALSE(shown("NotEnoughCoins"));
    EXPECT_TRUE(shown("NoVideo"));
    ui->SubMenu("nothing");  // hides them all, remembers the last one opened
    EXPECT_FALSE(shown("NoVideo"));
    EXPECT_EQ(ui->currentsubMenu.name, "NoVideo");
    ui->SpecialMenus("Shop");
    ui->SwitchMenu("MainMenu");
    EXPECT_TRUE(shown("Shop"));
    // The two events are NotEnoughCoins and NoVideo. The name that matched nothing and the special
    // menu Shop add none.
    EXPECT_EQ(w.rt().trace().named("submenu_shown").size(), 2u);
}

TEST_F(Menus, SmokeMenusShowAfterADelayWithTheTopBar) {
    ui->setTopBar(true);
    ui->SwitchMenu("Pause");
    // Straight after the switch neither the menu nor the top bar is up, though `smokeHandled`
    // already reports true. Both must have appeared once 0.15 seconds have run.
    EXPECT_FALSE(shown("Pause"));
    EXPECT_FALSE(shown("TopBar"));
    EXPECT_TRUE(ui->smokeHandled());
    w.run(0.15);
    EXPECT_TRUE(shown("Pause"));
    EXPECT_TRUE(shown("TopBar"));
}

TEST_F(Menus, AMenuShownDuringTheSmokeDelayCancelsTheDelayedShow) {
    ui->SwitchMenu("Pause");
    w.step();
    ui->SwitchMenu("HUD");
    // This is twice the 0.15 seconds within which the test above sees Pause appear, so a delayed
    // show that had not been cancelled would have come up by now.
    w.run(0.3);
    EXPECT_EQ(visibleMenus(), std::vector<std::string>{"HUD"});
    EXPECT_FALSE(shown("TopBar"));
}

TEST_F(Menus, EveryOverlayHasACloseButtonAndTheBackKeyClosesTheTopmostFirst) {
    for (auto* list : {&ui->subMenus, &ui->specialMenus})
        for (auto& m : *list) {
            SCOPED_TRACE(m.name);
            ASSERT_TRUE(m.menu);
            engine::SceneObject* close = m.menu->findChild("Close");
            ASSERT_NE(close, nullptr);
            ui->SwitchMenu("MainMenu");
            // The panel is turned on directly rather than through SubMenu or SpecialMenus, so one
            // loop body serves both lists.
            m.menu->setActive(true);
            w.step();
            // The click goes by path, so the panel must have the same name under GameManager as
            // its list entry, as in GameManager/NotEnoughCoins/Close.
            EXPECT_TRUE(w.click("GameManager/" + m.name + "/Close"));
            EXPECT_FALSE(m.menu->activeSelf());
        }
    auto backKey = [&] {
        w.key(engine::KeyCode::Escape, true);
        w.step();
        w.key(engine::KeyCode::Escape, false);
        w.step();
    };
    // One press closes one layer. Shop goes first and the popup under it stays, the second press
    // takes the popup, and the main menu remains beneath both.
    ui->SwitchMenu("MainMenu");
    ui->SubMenu("NotEnoughCoins");
    ui->SpecialMenus("Shop");  // the Store is drawn over the popups
    backKey();
    EXPECT_FALSE(shown("Shop"));
    EXPECT_TRUE(shown("NotEnoughCoins"));
    backKey();
    EXPECT_FALSE(shown("NotEnoughCoins"));
    EXPECT_EQ(visibleMenus(), std::vector<std::string>{"MainMenu"});
    backKey();  // nothing open over the main menu: nothing changes
    EXPECT_EQ(visibleMenus(), std::vector<std::string>{"MainMenu"});
    ui->SwitchMenu("LevelSelection");  // the level list goes back to the main menu
    backKey();
    EXPECT_EQ(visibleMenus(), std::vector<std::string>{"MainMenu"});
    ui->SwitchMenu("Setting");  // elsewhere the back key leaves the menu alone
    backKey();
    EXPECT_EQ(visibleMenus(), std::vector<std::string>{"Setting"});
}

TEST_F(Menus, AnAddressThatCannotBeOpenedIsSaidOnScreen) {
    auto* s = w.rt().system<engine::AppServices>();
    // The path names no program, so the launch fails, and opening for real is switched on so that
    // a launch is attempted at all.
    s->setOpener("/nonexistent/xdg-open");
    s->setOpenForReal(true);
    ui->OpenRateUs();
    ASSERT_TRUE(shown("Notice"));
    auto* text = panel("Notice")->findChild("Text")->getComponent<engine::Text>();
    // The notice has to contain the address itself, so that the player can still read where the
    // button would have led.
    EXPECT_NE(text->text.find(Constants::rateUsURL), std::string::npos) << text->text;
    w.run(15.1);  // a notice stays as long as it takes to read it, at most 15 s
    EXPECT_FALSE(shown("Notice"));
}

TEST_F(Menus, ModeSelectionStartsTheFirstLevelWhileTheTutorialIsUnfinished) {
    UserPrefs::isTutorialFinished = false;
    // Starting from 3 makes the 0 below proof that the switch reset the selection.
    Variables::selectedLevel = 3;
    ui->SwitchMenu("ModeSelection");
    EXPECT_EQ(Variables::selectedLevel, 0);
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_EQ(GameManager::Instance->_currentGameMode, GameManager::GameMode::ChallangeMode);
    EXPECT_TRUE(shown("Loading"));
    // The load is held in `operation`, so its target scene can be read straight after the switch,
    // without running the world.
    ASSERT_TRUE(GameManager::Instance->operation);
    EXPECT_EQ(GameManager::Instance->operation->scene().buildIndex, 4);
}

TEST_F(Menus, LeaveTheGameButtonsOpenConfiguredAddressesAndQuit) {
    ui->OpenPrivacyPolicy();
    ui->OpenRateUs();
    ui->MoreGames();
    auto* s = w.rt().system<engine::AppServices>();
    // The addresses are recorded in call order: privacy policy at 0, rating at 1, more games at 2.
    // The count is asserted because the lines below index into the list.
    ASSERT_EQ(s->openedURLs().size(), 3u);
    EXPECT_EQ(s->openedURLs()[0], Constants::privacyPolicyURL);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the address begins with this prefix.
    EXPECT_EQ(s->openedURLs()[1].rfind("https://", 0), 0u);
    EXPECT_FALSE(w.rt().quitRequested());
    ui->ExitApplication();
    EXPECT_TRUE(w.rt().quitRequested());
}

TEST_F(Menus, ASecondManagerDestroysItselfAndTheFirstKeepsServing) {
    engine::Ref<UIManager> first = ui;
    ASSERT_TRUE(w.rt().loadScene(1));  // the start-up scene again
    w.step();
    // The reloaded scene brings its own GameManager object. After a step just one tagged object
    // may be left, and the instance must still be the first manager.
    std::vector<engine::SceneObject*> tagged;
    w.rt().findAllWithTag("GameManager", tagged);
    EXPECT_EQ(tagged.size(), 1u);
    EXPECT_TRUE(first);
    EXPECT_EQ(UIManager::instance.get(), first.get());
    ui->SwitchMenu("Setting");
    EXPECT_EQ(visibleMenus(), std::vector<std::string>{"Setting"});
}

// Every coin gain, whatever pays it, bursts coins over the top bar for a moment; a spend does not, and a
// gain during a burst starts it again.
TEST_F(Menus, EveryCoinGainShowsTheCoinBurstForAMoment) {
    engine::SceneObject* burst = ui->CoinEffect.get();
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->activeSelf());
    struct Case {
        const char* what;
        CoinBalance which;
        long long amount;
        bool bursts;
    } cases[] = {{"coins gained", CoinBalance::Coins, 50, true},
                 {"mode coins gained", CoinBalance::totalCoins, 20, true},
                 {"coins spent", CoinBalance::Coins, -50, false},
                 {"nothing", CoinBalance::Coins, 0, false}};
    // The row that spends 50 comes after the one that gains 50, so it does not lean on the balance
    // the profile started with. The two seconds run in each round also clear a burst before the
    // next row looks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CoinBalances::change(c.which, c.amount));
        EXPECT_EQ(burst->activeSelf(), c.bursts);
        w.run(2.0);
        EXPECT_FALSE(burst->activeSelf());  // gone again by itself
    }
    ASSERT_TRUE(CoinBalances::change(CoinBalance::Coins, 10));
    w.run(0.9);
    ASSERT_TRUE(CoinBalances::change(CoinBalance::Coins, 10));
    // By now 1.8 seconds have passed since the first gain but only 0.9 since the second. The check
    // tells a restart from a leftover as long as one burst lasts longer than 0.9 seconds and less
    // than 1.8.
    w.run(0.9);
    EXPECT_TRUE(burst->activeSelf()) << "the second gain restarted the burst";
}

}  // namespace

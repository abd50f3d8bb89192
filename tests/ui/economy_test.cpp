// The economy screens on the real menu canvas: the coin counter, mode unlocks, the coin unlock of a level,
// the daily reward against a fixed clock, the store and the reward wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/platform/key_value_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/services/clock.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/text.hpp"
#include "flow/game_manager.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/auto_rotate.hpp"
#include "ui/coins_counter.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/mode_selection.hpp"
#include "ui/off_road_daily_reward.hpp"
#include "ui/reward_wheel.hpp"
#include "ui/store_manager.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::ClockService;

// Each test gets a world of its own, booted as far as the menu scene. Its data folder is temporary
// and the statics are reset with it, so balances and unlocks set by one test do not reach another.
struct Economy : ::testing::Test {
    testing_support::TestWorld w;
    UIManager* ui = nullptr;
    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        ui = UIManager::instance.get();
        ASSERT_TRUE(ui);
    }
    // Paths here start below the GameManager object, whereas w.click searches from the scene and
    // needs the "GameManager/" prefix. textOf and shown dereference the result, so the path has to
    // exist.
    engine::SceneObject* find(const std::string& path) { return w.rt().find("GameManager")->findChild(path); }
    std::string textOf(const std::string& path) { return find(path)->getComponent<engine::Text>()->text; }
    bool shown(const std::string& path) { return find(path)->activeInHierarchy(); }
    ClockService& clock() { return *w.rt().system<ClockService>(); }
    // What the next launch reads from the data folder.
    engine::KeyValueStore savedProfile() {
        // Held saves must reach the disk first. The store is then opened afresh from the file, so
        // a test sees what was written and not what the running game has in memory.
        w.finishSaves();
        return engine::KeyValueStore(w.dataDir() + "/profile.kvs");
    }
    // Parses the settings record from disk in the same way. A record that does not parse fails the
    // test with its text as the message, but the test goes on with `d` as it stands.
    DataBase::Data savedRecord() {
        w.finishSaves();
        std::ifstream in(w.dataDir() + "/DataBase");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DataBase::Data d;
        EXPECT_TRUE(DataBase::fromJson(text, d)) << text;
        return d;
    }
    // Changes the balance in memory and asks for the save, so later reads of the record start from
    // this amount. A top bar that is already open keeps its old number until it is shown again.
    void setCoins(int coins) {
        DataBase::shared()._data.Coins = coins;
        DataBase::shared().SaveDataToJson();
    }
};

// ---- the coin counter ----

TEST_F(Economy, TheCounterMovesInStepsOfTenAndEndsUpToNinePast) {
    // The counter rounds the change up to whole tens: adding 25 to 100 takes three steps and ends
    // at 130, and taking 25 from 200 ends at 170. An exact 30 also ends at 130, a single coin
    // moves 50 to 60, and 0 moves nothing.
    struct Case {
        int shown, coins;
        bool inc;
        int end;
    } cases[] = {{100, 25, true, 130},
                 {100, 30, true, 130},
                 {100, 0, true, 100},
                 {200, 25, false, 170},
                 {50, 1, true, 60}};
    ui->setTopBar(true);
    auto* counter = CoinsCounter::instance.get();
    ASSERT_TRUE(counter);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + (c.inc ? " + " : " - ") + std::to_string(c.coins));
        counter->coinsText->setText(std::to_string(c.shown));
        counter->UpdateCoins(c.coins, c.inc);
        std::vector<int> seen{c.shown};
        // Thirty frames leave ample room for the three steps that the longest case takes. Just the
        // changed values are recorded, so the check below does not depend on how many frames lie
        // between two steps.
        for (int f = 0; f < 30; ++f) {
            w.step();
            int v = std::stoi(counter->coinsText->text);
            if (v != seen.back()) seen.push_back(v);
        }
        // Neighbouring values must differ by exactly ten in the right direction, which a jump
        // straight to the end would fail. With 0 coins there is one value, so this loop is empty
        // and the end value alone is checked.
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i] - seen[i - 1], c.inc ? 10 : -10);
        EXPECT_EQ(seen.back(), c.end);
    }
    // Shown again, it reads the settings record's exact value.
    setCoins(125);
    // The counter has drifted from the real balance by now, and hiding and showing the bar makes
    // it read the record again. 125 is not a multiple of ten, so it could not come from stepping.
    ui->setTopBar(false);
    ui->setTopBar(true);
    EXPECT_EQ(textOf("TopBar/Coins"), "125");
}

TEST_F(Economy, TheTopBarShowsBothBalancesAndFollowsTheProfileCoins) {
    setCoins(340);
    // There are two separate balances: Coins in the settings record and totalCoins in the profile.
    // Different amounts show that neither label reads the other's source.
    UserPrefs::totalCoins = 900;
    ui->setTopBar(false);  // up since the main menu opened at start-up: the counter reads on opening
    ui->SwitchMenu("LevelSelection");
    w.step();
    EXPECT_EQ(textOf("TopBar/Coins"), "340");
    EXPECT_EQ(textOf("TopBar/ModeCoins"), "900");
    // This label follows the profile within one frame, without the bar being reopened as the other
    // counter needs.
    UserPrefs::totalCoins = 300;
    w.step();
    EXPECT_EQ(textOf("TopBar/ModeCoins"), "300");
}

// ---- modes ----

TEST_F(Economy, ModeCardsShowThePriceTheirUnlockCharges) {
    ui->SwitchMenu("ModeSelection");
    w.step();
    EXPECT_FALSE(shown("ModeSelection/Cards/JungleMode/Lock"));
    EXPECT_TRUE(shown("ModeSelection/Cards/OpenWorld/Lock"));
    EXPECT_EQ(textOf("ModeSelection/Cards/OpenWorld/Lock/Text"), "Unlock : 600");
    EXPECT_EQ(textOf("ModeSelection/Cards/DesertMode/Lock/Text"), "Locked");
    EXPECT_FALSE(shown("ModeSelection/Cards/BeachMode/Lock"));
    UserPrefs::modeUnlockArray[0] = false;
    // Leaving and reopening the menu makes the cards read the unlock flags again. No frame runs
    // before the checks, so the locks have to be updated by the showing itself.
    ui->SwitchMenu("MainMenu");
    ui->SwitchMenu("ModeSelection");
    EXPECT_TRUE(shown("ModeSelection/Cards/JungleMode/Lock"));
    EXPECT_EQ(textOf("ModeSelection/Cards/JungleMode/Lock/Text"), "Unlock : 100");
}

TEST_F(Economy, BuyingAModeChargesTheStoredPriceOnceAndSavesTheFlagWithTheCoins) {
    auto* modes = find("ModeSelection")->getComponent<ModeSelection>();
    ui->SwitchMenu("ModeSelection");
    w.step();
    UserPrefs::totalCoins = 700;
    // A locked card offers its unlock instead of entering the mode.
    modes->OpenMode("OpenWorld");
    EXPECT_TRUE(shown("UnlockModePopup"));
    EXPECT_FALSE(shown("LevelSelection"));
    EXPECT_EQ(textOf("UnlockModePopup/BG/PriceButton/PopupPrice"), "600");
    EXPECT_EQ(textOf("UnlockModePopup/BG/PopupName"), "Unlock OpenWorld");
    // What the label says is not what is charged.
    find("UnlockModePopup/BG/PriceButton/PopupPrice")->getComponent<engine::Text>()->setText("1");
    ASSERT_TRUE(w.click("GameManager/UnlockModePopup/BG/PriceButton"));
    // 700 coins less the stored price of 600 leaves 100. Charging the doctored label would have
    // left 699.
    EXPECT_EQ(UserPrefs::totalCoins, 100);
    EXPECT_TRUE(UserPrefs::modeUnlockArray[1]);
    EXPECT_EQ(GameManager::Instance->_currentGameMode, GameManager::GameMode::OpenWorld);
    EXPECT_TRUE(shown("LevelSelection"));
    EXPECT_FALSE(shown("UnlockModePopup"));
    // Both values come from one reading of the file, so the payment and the flag it bought are on
    // disk together.
    auto saved = savedProfile();
    EXPECT_EQ(saved.getInt("totalCoins", -1), 100);
    EXPECT_TRUE(saved.getBool("modeUnlockArray1", false));
    // Bought once, never sold again.
    modes->UnlockMode("OpenWorld");
    modes->UnlockButtonPress(nullptr);
    EXPECT_EQ(UserPrefs::totalCoins, 100);
}

TEST_F(Economy, TooFewCoinsAnUnknownCardOrAMainMenuShortcutBuyNothing) {
    auto* modes = find("ModeSelection")->getComponent<ModeSelection>();
    ui->SwitchMenu("ModeSelection");
    w.step();
    // One coin short of the price of 600, the nearest balance that must still be refused.
    UserPrefs::totalCoins = 599;
    modes->UnlockMode("OpenWorld");
    modes->UnlockButtonPress(find("UnlockModePopup/BG/PriceButton/PopupPrice"));
    EXPECT_TRUE(shown("NotEnoughCoins"));
    EXPECT_EQ(UserPrefs::totalCoins, 599);
    EXPECT_FALSE(UserPrefs::modeUnlockArray[1]);
    // The refusal has to hold on disk as well as in memory; the default of false also covers a
    // profile in which the flag was never written.
    EXPECT_FALSE(savedProfile().getBool("modeUnlockArray1", false));

    // Both popups are closed by hand so that the next check can tell whether the unknown card
    // opens one.
    find("NotEnoughCoins")->setActive(false);
    find("UnlockModePopup")->setActive(false);
    modes->UnlockMode("MoonMode");
    EXPECT_FALSE(shown("UnlockModePopup"));
    EXPECT_TRUE(w.logs().contains("No mode card is named \"MoonMode\""));
    modes->UnlockButtonPress(nullptr);  // the earlier offer was for OpenWorld and still lacks coins
    EXPECT_EQ(UserPrefs::totalCoins, 599);

    // The main menu's open-world button leads to the lock, not into the mode.
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    find("MainMenu")->getComponent<MainMenu>()->OpenWorld();
    EXPECT_TRUE(shown("ModeSelection"));
    EXPECT_FALSE(shown("LevelSelection"));
    // The mode was set to ChallangeMode just before the button call, so entering the open world
    // would show here as a change.
    EXPECT_EQ(GameManager::Instance->_currentGameMode, GameManager::GameMode::ChallangeMode);
}

TEST_F(Economy, MainMenuModeButtonsOpenOnlyBoughtModes) {
    auto* menu = find("MainMenu")->getComponent<MainMenu>();
    // `card` is the index of the button's mode in modeUnlockArray. Calling the buttons through
    // member pointers lets one loop run the same checks on all four.
    struct Case {
        const char* what;
        void (MainMenu::*button)();
        int card;
    } cases[] = {{"challenge", &MainMenu::ChallangeMode, 0},
                 {"open world", &MainMenu::OpenWorld, 1},
                 {"desert", &MainMenu::DesertMode, 2},
                 {"beach", &MainMenu::BeachMode, 3}};
    for (const Case& c : cases)
        for (bool bought : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bought ? " bought" : " locked"));
            // All the flags are set before the one under test is changed. A button that looked at
            // another mode's flag would then open the level list in its locked case and fail.
            UserPrefs::modeUnlockArray = {true, true, true, true};
            UserPrefs::modeUnlockArray[static_cast<size_t>(c.card)] = bought;
            ui->SwitchMenu("MainMenu");
            (menu->*c.button)();
            // Exactly one of the two menus may be open: the level list for a bought mode, the mode
            // cards for a locked one.
            EXPECT_EQ(shown("LevelSelection"), bought);
            EXPECT_EQ(shown("ModeSelection"), !bought);
        }
}

// ---- the coin unlock of the next level ----

TEST_F(Economy, TheCoinUnlockChargesItsPriceAndOpensTheNextLevelInOneSave) {
    setCoins(150);
    // Set in memory after setCoins has asked for its save. The level count found on disk later
    // therefore comes from the purchase and not from this setup.
    DataBase::shared()._data.UnlockLevels = 2;
    ui->SwitchMenu("LevelSelection");
    w.step();
    auto* list = find("LevelSelection")->getComponent<LevelSelectionMenu>();
    // Level 3 is the first locked one while two are unlocked, and pressing it brings up the offer.
    list->OnLevelButtonPress(3);
    ASSERT_TRUE(shown("Unlock"));
    EXPECT_EQ(textOf("Unlock/Card/Coins/Label"), "Unlock : 100");
    ASSERT_TRUE(w.click("GameManager/Unlock/Card/Coins"));
    EXPECT_FALSE(shown("Unlock"));
    EXPECT_EQ(DataBase::shared()._data.UnlockLevels, 3);
    EXPECT_EQ(Variables::selectedLevel, 3);
    EXPECT_TRUE(find("LevelSelection/List/Content/Level3")->getComponent<engine::Button>()->interactable);
    DataBase::Data saved = savedRecord();
    // 150 coins less the price of 100 leaves 50, and the same record holds the new level count, so
    // neither can be saved without the other.
    EXPECT_EQ(saved.Coins, 50);
    EXPECT_EQ(saved.UnlockLevels, 3);
    // 50 coins are not enough for the next one.
    list->OnLevelButtonPress(4);
    ASSERT_TRUE(w.click("GameManager/Unlock/Card/Coins"));
    EXPECT_TRUE(shown("NotEnoughCoins"));
    EXPECT_EQ(savedRecord().UnlockLevels, 3);
    EXPECT_EQ(savedRecord().Coins, 50);
}

TEST_F(Economy, TheLastLevelIsNeverSoldPastTheList) {
    // 1000 coins would cover the price of 100, so a refusal below cannot be for lack of money.
    setCoins(1000);
    DataBase::shared()._data.UnlockLevels = 14;
    ui->SwitchMenu("LevelSelection");
    w.step();
    auto* list = find("LevelSelection")->getComponent<LevelSelectionMenu>();
    list->OnLevelButtonPress(15);
    EXPECT_FALSE(shown("Unlock"));
    // Called directly, without the popup, to show that the method itself stops at the end of the
    // list and does not rely on the offer staying hidden.
    list->LevelUnlockReward();
    EXPECT_EQ(DataBase::shared()._data.UnlockLevels, 14);
    EXPECT_EQ(DataBase::shared()._data.Coins, 1000);
}

// ---- the daily reward ----

struct Daily : Economy {
    OffRoadDailyReward* reward = nullptr;
    DailyRewardTimer* timer = nullptr;
    // The instant that the clock is fixed to before each test. The table of cases uses the same
    // moment as its claim time and gives each opening as an offset from it in seconds.
    const int64_t eve = ClockService::fromCivil(2026, 12, 24, 10, 0, 0);
    void SetUp() override {
        Economy::SetUp();
        // The clock has to be fixed before the panel is opened, because the offer is worked out
        // from the current time when the panel is shown.
        clock().setFixed(eve);
        reward = find("DailyReward")->getComponent<OffRoadDailyReward>();
        timer = find("DailyReward")->getComponent<DailyRewardTimer>();
    }
    // Hiding the panel first makes this a real showing even when it is already open, so the offer
    // is worked out again from the profile and the clock.
    void open() {
        find("DailyReward")->setActive(false);
        ui->SpecialMenus("DailyReward");
        w.step();
    }
    // The day the strip offers, -1 for none.
    int offered() {
        // At most one day may be clickable. The scan goes on after a hit, so a second clickable
        // day is reported as a failure.
        int day = -1;
        for (int i = 0; i < 7; ++i)
            if (reward->Days[static_cast<size_t>(i)]->getComponent<engine::Button>()->interactable) {
                EXPECT_EQ(day, -1) << "two days offered";
                day = i;
            }
        return day;
    }
    int ticks() {
        int n = 0;
        for (auto& d : reward->Days) n += d->findChild("Claimed")->activeSelf() ? 1 : 0;
        return n;
    }
    // Writes a claim history straight into the profile, as if `claims` rewards had been taken and
    // the last one at `when`. The panel picks it up the next time it is opened.
    void lastClaim(int claims, const std::string& when) {
        auto* s = UserPrefs::store();
        s->setInt("LAST_REWARD", claims);
        s->setString("LAST_REWARD_TIME", when);
        s->flush();
    }
};

TEST_F(Daily, FirstClaimPaysDayOneRecordsItAndASecondClaimTheSameDayPaysNothing) {
    setCoins(0);
    open();
    // offered() counts from 0 and the strip's object names from 1, so offer 0 is the object Day1.
    EXPECT_EQ(offered(), 0);
    EXPECT_TRUE(shown("DailyReward/RewardImage"));
    EXPECT_TRUE(shown("DailyReward/Strip/Day1/Selection"));
    ASSERT_TRUE(w.click("GameManager/DailyReward/Strip/Day1"));
    EXPECT_TRUE(w.logs().contains("Rewarded"));
    EXPECT_EQ(DataBase::shared()._data.Coins, 250);
    EXPECT_EQ(savedRecord().Coins, 250);
    auto saved = savedProfile();
    // LAST_REWARD holds the number of claims made and not the index of the day, so it is 1 after
    // the first day's reward.
    EXPECT_EQ(saved.getInt("LAST_REWARD", -1), 1);
    EXPECT_EQ(saved.getString("LAST_REWARD_TIME"), "2026-12-24T10:00:00.0000000");
    EXPECT_EQ(offered(), -1);
    EXPECT_EQ(ticks(), 1);
    EXPECT_FALSE(shown("DailyReward/RewardImage"));
    // The clock is fixed, so no time has passed since the claim. The call bypasses the disabled
    // button and must be refused by the method itself.
    reward->CollectReward();
    EXPECT_TRUE(w.logs().contains("Error! The player is trying to claim the same reward twice."));
    EXPECT_EQ(DataBase::shared()._data.Coins, 250);
    EXPECT_EQ(savedProfile().getInt("LAST_REWARD", -1), 1);
}

TEST_F(Daily, WhatIsOfferedFollowsTheTimeSinceTheLastClaim) {
    const std::string claimed = "2026-12-24T10:00:00.0000000";
    // The day offered is the claim count modulo 7, once at least 24 hours have passed. Fifteen
    // claims give 15 % 7 = 1, so index 1 is offered with one tick and pays 500. Seven claims wrap
    // to 0 with an empty strip, a negative count is treated as 0, and a claim time that cannot be
    // read does not hold the offer back.
    struct Case {
        const char* what;
        int claims;
        std::string last;
        int64_t later;  // seconds after the claim the panel opens
        int day;        // offered, -1 none
        int ticks;
        int pays;
    } cases[] = {
        {"a minute short of a day", 1, claimed, 24 * 3600 - 60, -1, 1, 0},
        {"a day", 1, claimed, 24 * 3600, 1, 1, 500},
        {"three days: only the next day", 1, claimed, 72 * 3600, 1, 1, 500},
        {"clock moved back", 3, claimed, -48 * 3600, -1, 3, 0},
        {"clock moved back more than a day and a half", 3, claimed, -30 * 3600, -1, 3, 0},
        {"seventh day pays no coins", 6, claimed, 25 * 3600, 6, 6, 0},
        {"after the seventh the strip starts over", 7, claimed, 25 * 3600, 0, 0, 250},
        {"fifteen claims in", 15, claimed, 25 * 3600, 1, 1, 500},
        {"an unreadable claim time", 2, "last tuesday", 0, 2, 2, 1000},
        {"a negative claim count", -4, claimed, 25 * 3600, 0, 0, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCoins(0);
        // The history and the clock are both set before open(), since the panel reads them as it
        // is shown. The coins go back to 0 in each case so that the balance afterwards is the
        // payout.
        lastClaim(c.claims, c.last);
        clock().setFixed(eve + c.later);
        open();
        EXPECT_EQ(offered(), c.day);
        EXPECT_EQ(ticks(), c.ticks);
        EXPECT_EQ(timer->isRewardAvailable(), c.day >= 0 ? 1 : 0);
        EXPECT_EQ(shown("DailyReward/RewardImage"), c.day >= 0);
        // Claimed even when nothing is offered, in which case it must return false and leave the
        // coins at 0. The seventh day is the opposite case: the claim succeeds although it pays no
        // coins.
        const bool paid = timer->ClaimReward();
        EXPECT_EQ(paid, c.day >= 0);
        EXPECT_EQ(savedRecord().Coins, c.pays);
        if (paid) {
            // A successful claim raises the count by one from a floor of zero: 7 becomes 8, and -4
            // becomes 1.
            EXPECT_EQ(savedProfile().getInt("LAST_REWARD", -1), std::max(c.claims, 0) + 1);
        }
    }
    // The log collects lines over the whole loop, so they are checked once at the end. A minute
    // short of a day is reported as 23 hours because the fraction is dropped.
    EXPECT_TRUE(w.logs().contains("Last claim was 23 hours ago."));
    EXPECT_TRUE(w.logs().contains("Last claim was -48 hours ago."));
    EXPECT_TRUE(w.logs().contains("The last daily claim time \"last tuesday\" cannot be read"));
    EXPECT_TRUE(w.logs().contains("LAST_REWARD -4 is negative"));
}

TEST_F(Daily, WithoutAClockNothingIsOfferedOrPaid) {
    setCoins(0);
    clock().setError("no time service");
    open();
    EXPECT_EQ(offered(), -1);
    EXPECT_FALSE(shown("DailyReward/RewardImage"));
    EXPECT_TRUE(w.logs().contains("The daily reward is not offered: no time service"));
    // Claiming directly must also fail without a time, leaving both the coins and the claim count
    // at zero.
    reward->CollectReward();
    EXPECT_EQ(DataBase::shared()._data.Coins, 0);
    EXPECT_EQ(savedProfile().getInt("LAST_REWARD", 0), 0);
    // The clock back, the next showing offers day one.
    clock().setError("");
    open();
    EXPECT_EQ(offered(), 0);
}

TEST_F(Daily, TheOpenPanelKeepsTimeAndOffersTheNextDayWhenItComes) {
    // The clock stands at 10:00 on the 24th, so this claim is 23 hours and 59 minutes old, one
    // minute short of the next offer.
    lastClaim(1, "2026-12-23T10:01:00.0000000");
    open();
    EXPECT_EQ(offered(), -1);
    // 61 seconds of frames carry the panel one second past the full day, although the clock
    // service itself stays fixed.
    w.run(61.0);  // the panel's own time passes the day
    timer->CheckReward();
    EXPECT_EQ(offered(), 1);
}

// ---- the store ----

struct Store : Economy {
    StoreManager* store = nullptr;
    StoreJson* json = nullptr;
    // `store` and `json` are null until this has run, so a test that needs the catalogue before
    // the first showing has to look it up itself. Hiding the shop first makes each call a fresh
    // showing.
    void open() {
        find("Shop")->setActive(false);
        ui->SpecialMenus("Shop");
        w.step();
        store = find("Shop")->getComponent<StoreManager>();
        json = find("Shop")->getComponent<StoreJson>();
    }
    // The cards a pane shows (the store keeps its cards built and hides those a category does not use).
    int cards(const char* pane) {
        // Counts the children that are switched on. The plain child count would include the spare
        // cards that a small category leaves hidden.
        engine::SceneObject* p = find(std::string("Shop/") + pane);
        int shown = 0;
        for (int i = 0; i < p->transform().childCount(); ++i) shown += p->childObject(i)->activeSelf();
        return shown;
    }
};

TEST_F(Store, CategoriesFillTheRightPaneAndACardTogglesItsBoughtSuffix) {
    open();
    ASSERT_EQ(cards("Left/List"), static_cast<int>(json->itm.Data.size()));
    EXPECT_EQ(textOf("Shop/Left/List/Category1/Name"), "Tyres");
    EXPECT_EQ(cards("Right/Grid"), static_cast<int>(json->itm.Data[0].Data.size()));
    ASSERT_TRUE(w.click("GameManager/Shop/Left/List/Category1"));
    EXPECT_EQ(store->shownCategory(), 1);
    EXPECT_EQ(cards("Right/Grid"), 3);
    EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Name"), "Mud Tread");
    EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Price"), "800");
    // The first click marks the item bought, setting Buy to "1" and adding "- Bought" to its
    // price; the second click undoes both.
    ASSERT_TRUE(w.click("GameManager/Shop/Right/Grid/Item0"));
    EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Price"), "800- Bought");
    EXPECT_EQ(json->itm.Data[1].Data[0].Buy, "1");
    // The saved text carries the price with its suffix, so a reader of the record has to expect it
    // there.
    EXPECT_NE(savedProfile().getString("StoreJson").find("800- Bought"), std::string::npos);
    ASSERT_TRUE(w.click("GameManager/Shop/Right/Grid/Item0"));
    EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Price"), "800");
    EXPECT_EQ(json->itm.Data[1].Data[0].Buy, "0");
}

TEST_F(Store, ItsCardsAreBuiltWithTheMenusAndEveryShowingReusesThem) {
    StoreJson* catalogue = find("Shop")->getComponent<StoreJson>();
    ASSERT_FALSE(shown("Shop"));
    // One grid serves all the categories, so it needs as many cards as the largest of them has
    // items, not the sum over them.
    size_t most = 0;
    for (const auto& c : catalogue->itm.Data) most = std::max(most, c.Data.size());
    ASSERT_GT(most, 0u);
    engine::SceneObject* grid = find("Shop/Right/Grid");
    engine::SceneObject* list = find("Shop/Left/List");
    // Before the store is ever shown: a button for every category, a card for every item of the largest.
    ASSERT_EQ(list->transform().childCount(), static_cast<int>(catalogue->itm.Data.size()));
    ASSERT_EQ(grid->transform().childCount(), static_cast<int>(most));
    engine::SceneObject* first = grid->childObject(0);
    // The second round opens the shop after Category1 was shown last. It must start at the first
    // category again, with the cards of the first round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        open();
        EXPECT_EQ(cards("Right/Grid"), static_cast<int>(catalogue->itm.Data[0].Data.size()));
        EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Name"), catalogue->itm.Data[0].Data[0].Name);
        ASSERT_TRUE(w.click("GameManager/Shop/Left/List/Category1"));
        w.step();
        EXPECT_EQ(cards("Right/Grid"), static_cast<int>(catalogue->itm.Data[1].Data.size()));
        EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Name"), catalogue->itm.Data[1].Data[0].Name);
        EXPECT_EQ(grid->transform().childCount(), static_cast<int>(most));
        EXPECT_EQ(list->transform().childCount(), static_cast<int>(catalogue->itm.Data.size()));
        // The same object as before the first showing, which proves that the cards are refilled
        // and not destroyed and built again.
        EXPECT_EQ(grid->childObject(0), first);
    }
}

TEST_F(Store, UnbuyingStripsOnlyTheSuffixItAdded) {
    open();
    // The price contains a dash of its own. Cutting at the first dash when the item is given back
    // would leave "1" instead of "1-2 weeks".
    json->itm.Data[0].Data[0].Price = "1-2 weeks";
    // The catalogue was edited behind the panel's back, so onEnable is called by hand to refill
    // the cards from it.
    store->onEnable();
    w.step();
    ASSERT_TRUE(w.click("GameManager/Shop/Right/Grid/Item0"));
    EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Price"), "1-2 weeks- Bought");
    ASSERT_TRUE(w.click("GameManager/Shop/Right/Grid/Item0"));
    EXPECT_EQ(textOf("Shop/Right/Grid/Item0/Price"), "1-2 weeks");
}

TEST_F(Store, BoughtItemsAreReadBackAndAnUnreadableRecordMarksNothing) {
    std::string text;
    {
        StoreJson::Items items;
        items.Data.push_back({"Paint", {{"Safety Yellow", "500", "0"}, {"Site Green", "750", "1"}}});
        // "Gone" and the category "Removed" have no counterpart in the shop below. Such leftovers
        // in a record must be skipped without upsetting the entries that do match.
        items.Data.push_back({"Horns", {{"Air Horn", "300", "1"}, {"Gone", "1", "1"}}});
        items.Data.push_back({"Removed", {{"Air Horn", "300", "1"}}});
        text = StoreJson::toJson(items);
    }
    StoreJson::Items shop;
    shop.Data.push_back({"Paint", {{"Safety Yellow", "500", "0"}, {"Site Green", "750", "0"}}});
    shop.Data.push_back({"Horns", {{"Air Horn", "300", "0"}, {"Reverse Beeper", "200", "0"}}});
    // Applying the record sets Buy and adds the suffix to the shop's own price, so "750" becomes
    // "750- Bought". Items that the record does not list as bought keep "0".
    ASSERT_TRUE(StoreJson::applyBought(text, shop));
    EXPECT_EQ(shop.Data[0].Data[0].Buy, "0");
    EXPECT_EQ(shop.Data[0].Data[1].Buy, "1");
    EXPECT_EQ(shop.Data[0].Data[1].Price, "750- Bought");
    EXPECT_EQ(shop.Data[1].Data[0].Price, "300- Bought");
    EXPECT_EQ(shop.Data[1].Data[1].Buy, "0");
    for (const char* bad : {"", "not json", "[1,2]", "{\"Data\": 3}", "{\"Data\": [{\"Data\": [7]}]}"}) {
        SCOPED_TRACE(bad);
        StoreJson::Items copy = shop;
        // Just the last text counts as readable: it has the expected outer shape, and the 7 inside
        // it is passed over as an entry that marks nothing. The other texts are rejected as a
        // whole.
        EXPECT_EQ(StoreJson::applyBought(bad, copy), std::string(bad) == "{\"Data\": [{\"Data\": [7]}]}");
        // The copy starts with marks already set, so this shows that a bad record neither clears
        // them nor adds the suffix twice.
        EXPECT_EQ(copy.Data[0].Data[1].Price, "750- Bought");
    }

    // On the panel: a bought item shows bought on the next launch.
    UserPrefs::store()->setString("StoreJson", text);
    UserPrefs::store()->flush();
    // The profile has to be on disk before the second world opens the same folder.
    w.finishSaves();
    // Building a second world resets the statics that the first one's game was using. From here on
    // UIManager::instance belongs to `next`, and the fixture's own helpers, which look in `w`, no
    // longer apply.
    testing_support::TestWorld next;
    next.attachGame(w.dataDir());
    // bootToStartUp would attach the new world's own empty folder, so the build list and the
    // start-up scene are loaded by hand over the first world's data.
    ASSERT_TRUE(next.rt().loadBuildList());
    ASSERT_TRUE(next.rt().loadScene(1));
    next.step();
    UIManager::instance->SpecialMenus("Shop");
    next.step();
    engine::SceneObject* shopPanel = next.rt().find("GameManager")->findChild("Shop");
    EXPECT_EQ(
        shopPanel->findChild("Right/Grid/Item2")->findChild("Price")->getComponent<engine::Text>()->text,
        "750- Bought");
}

TEST_F(Store, AnEmptyCatalogueLeavesBothPanesEmpty) {
    // The cards were already built along with the menus, so opening the shop with an empty
    // catalogue has to hide them and not merely skip filling them.
    find("Shop")->getComponent<StoreJson>()->itm.Data.clear();
    open();
    w.step();
    EXPECT_EQ(cards("Left/List"), 0);
    EXPECT_EQ(cards("Right/Grid"), 0);
    EXPECT_EQ(store->shownCategory(), -1);
}

// ---- the reward wheel ----

struct Wheel : Economy {
    RewardWheel* wheel = nullptr;
    AutoRotate* spin = nullptr;
    // `wheel` and `spin` are null until this has run. Unlike the other fixtures' open(), it does
    // not hide the panel first, so a test that wants a second showing has to do that itself.
    void open() {
        ui->SpecialMenus("RewardWheel");
        w.step();
        wheel = find("RewardWheel/Dial/Spinner")->getComponent<RewardWheel>();
        spin = find("RewardWheel/Dial/Spinner")->getComponent<AutoRotate>();
    }
};

TEST_F(Wheel, TwoTapsSpinAndStopAndTheLastSegmentMetPaysFiftyTimesItsMultiplier) {
    setCoins(100);
    open();
    EXPECT_TRUE(shown("RewardWheel/Dial/Hub/TapToRotate"));
    EXPECT_FALSE(shown("RewardWheel/Dial/Hub/TapToStop"));
    ASSERT_TRUE(w.click("GameManager/RewardWheel/Dial/Hub"));
    // `iteration` follows the taps: 0 is ready to spin, 1 is spinning and 2 is stopped and paid.
    EXPECT_EQ(spin->iteration, 1);
    EXPECT_TRUE(spin->isRotate);
    EXPECT_TRUE(w.logs().contains("Iteration:1"));
    EXPECT_TRUE(shown("RewardWheel/Dial/Hub/TapToStop"));
    w.run(1.3);
    // Stop with the tip in the middle of a segment: the one under it is the last one met.
    auto clockwise = [&] {
        // The wheel turns towards negative z, while the angle is read as a value up to 360.
        // Subtracting from 360 gives the clockwise turn, so a z of 270 means 90 degrees.
        return 360.0f - find("RewardWheel/Dial/Spinner")->transform().localEulerAngles().z;
    };
    // Segments lie 45 degrees apart, and the loop ends within 4 degrees of the middle of one. The
    // wheel turns 330 degrees a second, or 5.5 a frame, so a window 8 degrees wide cannot be
    // stepped over. The 600-frame limit ends the loop if the wheel is not turning.
    for (int f = 0; f < 600 && std::fmod(clockwise(), 45.0f) > 4.0f && std::fmod(clockwise(), 45.0f) < 41.0f;
         ++f)
        w.step();
    // Rounds to the nearest segment: 92 degrees gives 2, and 358 degrees gives 8, which the modulo
    // brings back to segment 0.
    const int under = static_cast<int>(std::lround(clockwise() / 45.0f)) % 8;
    wheel->Tap();
    EXPECT_FALSE(spin->isRotate);
    EXPECT_EQ(spin->iteration, 2);
    const int want = find("RewardWheel/Dial/Segment" + std::to_string(under))
                         ->getComponent<RewardValue>()
                         ->multiplierValue;
    EXPECT_EQ(wheel->multiplier(), want);
    EXPECT_EQ(wheel->lastReward(), 50 * want);
    // Read from disk, so the payout must have been saved by the stopping tap itself.
    EXPECT_EQ(savedRecord().Coins, 100 + 50 * want);
    EXPECT_TRUE(shown("RewardWheel/Dial/watchVideoToRotateAgain"));
    // A third tap before the wheel is re-armed does nothing.
    ASSERT_TRUE(w.click("GameManager/RewardWheel/Dial/Hub"));
    EXPECT_FALSE(spin->isRotate);
    EXPECT_EQ(savedRecord().Coins, 100 + 50 * want);
    // Reward re-arms the wheel: the tap count returns to 0 and the first prompt replaces the offer
    // to spin again.
    wheel->Reward();
    EXPECT_EQ(spin->iteration, 0);
    EXPECT_TRUE(shown("RewardWheel/Dial/Hub/TapToRotate"));
    EXPECT_FALSE(shown("RewardWheel/Dial/watchVideoToRotateAgain"));
}

TEST_F(Wheel, AStopOnTheTimesThreeSegmentPaysOneHundredFifty) {
    setCoins(0);
    open();
    // Segment2 (x3) sits at 90 degrees clockwise from the top.
    find("RewardWheel/Dial/Spinner")->transform().setLocalEulerAngles({0, 0, -90});
    // The first tap makes the next one count as the stop. Turning is switched off straight after
    // it, since 0.1 seconds at 330 degrees a second would carry the wheel 33 degrees off the
    // segment.
    wheel->Tap();
    spin->SetRotate(false);  // held still over the segment
    w.run(0.1);
    wheel->Tap();
    EXPECT_EQ(wheel->multiplier(), 3);
    // The payout is 50 times the multiplier, so the x3 segment gives 150.
    EXPECT_EQ(wheel->lastReward(), 150);
    EXPECT_EQ(DataBase::shared()._data.Coins, 150);
}

TEST_F(Wheel, AfterALevelItShowsTheTopBarAndCountsThePayoutOnIt) {
    setCoins(100);
    ui->setTopBar(false);  // as a level leaves it
    open();
    find("RewardWheel/Dial/Spinner")->transform().setLocalEulerAngles({0, 0, -90});  // the x3 segment
    wheel->Tap();
    spin->SetRotate(false);
    w.run(0.1);
    wheel->Tap();
    EXPECT_TRUE(find("TopBar")->activeInHierarchy());
    // The payout of 150 takes the counter fifteen steps of ten, and one second gives it 60 frames
    // for them. As 150 is a multiple of ten, the counter lands exactly on 100 + 150 = 250.
    w.run(1.0);
    EXPECT_EQ(textOf("TopBar/Coins"), "250");
    EXPECT_FALSE(w.logs().contains("is inactive"));
}

TEST_F(Wheel, TheSpinnerTurnsOnlyWhileSwitchedOnAtItsRate) {
    open();
    auto& t = find("RewardWheel/Dial/Spinner")->transform();
    // Half a second with the switch off must leave the angle at 0, so that the turn measured below
    // comes from SetRotate alone.
    w.run(0.5);
    EXPECT_NEAR(t.localEulerAngles().z, 0.0f, 1e-3);
    spin->SetRotate(true);
    w.frames(30, 1.0 / 60.0);
    // 330 degrees a second for half a second is 165 degrees clockwise, which reads as 360 - 165 =
    // 195. The half degree of tolerance is far less than one frame's 5.5 degrees.
    EXPECT_NEAR(t.localEulerAngles().z, 360.0f - 330.0f * 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(spin->GetWheelIterations(), 0.0f);
}

TEST_F(Wheel, TheWheelAfterAFinishedLevelOffersASpinEachTimeItIsShown) {
    setCoins(0);
    const std::string wheelPath = "GameComplete2/Card/Wheel/";
    int paid = 0;
    // Nothing re-arms this wheel between the rounds, so the second showing has to bring the tap
    // count back to 0 by itself.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        ui->SwitchMenu("GameComplete2");
        w.step();
        auto* after = find(wheelPath + "Spinner")->getComponent<RewardWheel>();
        EXPECT_TRUE(shown(wheelPath + "Hub/TapToRotate"));
        EXPECT_EQ(find(wheelPath + "Spinner")->getComponent<AutoRotate>()->iteration, 0);
        ASSERT_TRUE(w.click("GameManager/" + wheelPath + "Hub"));
        w.run(0.7);
        after->Tap();
        EXPECT_GT(after->lastReward(), 0);
        // The segment hit is not fixed, so the payouts are added up and the saved balance, which
        // began at 0, is compared with the sum.
        paid += after->lastReward();
        EXPECT_EQ(savedRecord().Coins, paid);
        // Leaving the menu makes the next round's SwitchMenu a new showing.
        ui->SwitchMenu("MainMenu");
    }
    // The menu's wheel is not re-armed by showing it again.
    open();
    wheel->Tap();
    w.run(0.5);
    wheel->Tap();
    // Hidden and shown again after two taps, the menu's wheel must still be at 2 and go on
    // offering another spin.
    find("RewardWheel")->setActive(false);
    open();
    EXPECT_EQ(spin->iteration, 2);
    EXPECT_TRUE(shown("RewardWheel/Dial/watchVideoToRotateAgain"));
}

// ---- layout ----

// The economy screens stay on screen from 4:3 to 21:9.
TEST_F(Economy, EconomyScreensFitFromFourThirdsToUltraWide) {
    auto* render = w.rt().system<engine::RenderSystem>();
    // The first is 4:3, the second and the last are 16:9, and 2520x1080 is 21:9.
    struct Size {
        int w, h;
    } sizes[] = {{1440, 1080}, {1920, 1080}, {2520, 1080}, {1280, 720}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        render->setScreenSize(s.w, s.h);
        for (const char* menu : {"ModeSelection", "Shop", "DailyReward", "RewardWheel", "UnlockModePopup",
                                 "Unlock", "TopBar", "MainMenu"}) {
            SCOPED_TRACE(menu);
            // Each panel is examined over a freshly opened main menu, so what was open in the
            // round before does not matter.
            ui->SwitchMenu("MainMenu");
            find(menu)->setActive(true);
            w.step();
            std::vector<engine::SceneObject*> todo{find(menu)};
            // Walks the panel's tree with an explicit stack and descends just into children that
            // are switched on, so hidden parts are not measured. Children are queued before the
            // test for a LayoutRect, so an object without one is skipped but what lies below it is
            // still checked.
            while (!todo.empty()) {
                engine::SceneObject* o = todo.back();
                todo.pop_back();
                for (int i = 0; i < static_cast<int>(o->transform().childCount()); ++i)
                    if (o->childObject(i)->activeSelf()) todo.push_back(o->childObject(i));
                auto* r = o->getComponent<engine::LayoutRect>();
                if (!r) continue;
                auto k = r->cachedCorners();
                for (auto& p : k) {
                    // Half a pixel of slack on each edge allows for rounding in the layout, so a
                    // panel that fills the screen exactly still passes.
                    EXPECT_GE(p.x, -0.5f) << o->name();
                    EXPECT_LE(p.x, static_cast<float>(s.w) + 0.5f) << o->name();
                    EXPECT_GE(p.y, -0.5f) << o->name();
                    EXPECT_LE(p.y, static_cast<float>(s.h) + 0.5f) << o->name();
                }
            }
            // The panel is hidden again so that it does not stay up into the next round; the main
            // menu is left alone because SwitchMenu manages it.
            if (std::string(menu) != "MainMenu") find(menu)->setActive(false);
        }
    }
}

}  // namespace

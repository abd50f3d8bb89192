// The HUD half of the menu manager, the level list and the result popups' own figures and buttons, on the
// real menu canvas.
#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_text_type_writer.hpp"

namespace {

// Each test boots a TestWorld to the menu scene, calls the UIManager or feeds raw keys and
// touches, steps the world, then reads the result back from the objects under GameManager.
// Stepping matters: pulses, list scrolling, typed text and layout only progress while the world
// runs. LevelList builds on the same fixture and opens the level list for a given number of
// unlocked levels. Progress and settings live in shared statics such as DataBase, Variables and
// UserPrefs, so a test sets the ones it depends on before opening a menu.
struct Hud : ::testing::Test {
    testing_support::TestWorld w;
    UIManager* ui = nullptr;
    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        ui = UIManager::instance.get();
        ASSERT_TRUE(ui);
    }
    // Paths start below GameManager, with slashes between levels. Hidden objects are found too,
    // which the checks for a closed popup rely on.
    engine::SceneObject* find(const std::string& path) { return w.rt().find("GameManager")->findChild(path); }
};

TEST_F(Hud, TimerTextAndItsPulseBelowTenSeconds) {
    // The text is hours, minutes and seconds, with only the hours padded to two digits: 3725 s is
    // 1 h, 2 min, 5 s, hence "01:2:5". Fractions are cut, so 9.5 shows 9. The pulse limit is
    // strict: 10 stays calm, 9.5 pulses.
    struct Case {
        const char* value;
        const char* shown;
        bool pulses;
    } cases[] = {{"75", "00:1:15", false}, {"605", "00:10:5", false}, {"3725", "01:2:5", false},
                 {"10", "00:0:10", false}, {"9.5", "00:0:9", true},   {"0", "00:0:0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ui->TimerUpdate(c.value);
        EXPECT_EQ(ui->MissionTimmer->text, c.shown);
        w.step(0.01);
        engine::Color col = ui->MissionTimmer->color;
        // The warning tint is recognised by green and blue both being zero. One short step after
        // the update is enough for tint and scale to show.
        EXPECT_EQ(col.g == 0 && col.b == 0, c.pulses);
        EXPECT_FLOAT_EQ(ui->MissionTimmer->transform().localScale().x, c.pulses ? 1.25f : 1.0f);
        // One update gives one beat: the scale must be back to 1 within 0.3 s with no further
        // TimerUpdate.
        w.run(0.3);
        EXPECT_FLOAT_EQ(ui->MissionTimmer->transform().localScale().x, 1.0f);
    }
}

TEST_F(Hud, CameraButtonCyclesTheViewsWithTheirLabels) {
    // The pointer taken in SetUp is used after this load, so the UIManager has to outlive the menu
    // scene.
    ASSERT_TRUE(w.rt().loadScene(4));
    w.step();
    // Five views in a ring: the first press gives "Left View", and the sixth wraps round to it
    // again.
    const char* labels[] = {"Left View", "Side View", "Follow", "Top", "FreeCam", "Left View"};
    for (const char* l : labels) {
        ui->ChangeCameButton();
        EXPECT_EQ(ui->CamName->text, l);
    }
}

TEST_F(Hud, VolumeSlidersAndFuelBar) {
    ui->SetSound(6);
    EXPECT_FLOAT_EQ(UserPrefs::SoundVolume, -25);
    ui->SetMusic(0.5f);
    EXPECT_FLOAT_EQ(DataBase::shared()._data.MusicVolume, -30);
    engine::AudioMixer* mixer = &w.rt().system<engine::AudioSystem>()->mixer();
    // All four parameters are expected at the music level of -30, SfxVol included, although
    // SetSound stored -25 just before.
    for (const char* p : {"MusicVol", "SfxVol", "CarVol", "VfxVol"}) {
        float db = 0;
        ASSERT_TRUE(mixer->getFloat(p, db)) << p;
        EXPECT_FLOAT_EQ(db, -30) << p;
    }
    // The tank size is the divisor for the bar, so it has to be set before the fuel: 20 of 80
    // fills 0.25.
    ui->SetInitFule(80);
    ui->setfule(20);
    EXPECT_FLOAT_EQ(ui->fuleFill->fillAmount, 0.25f);
    ui->SetInitFule(0);  // no tank size: an empty bar, not a division by zero
    ui->setfule(20);
    EXPECT_FLOAT_EQ(ui->fuleFill->fillAmount, 0);
}

TEST_F(Hud, TaskCounterBannerAndHints) {
    ui->TaskUpdate("2 / 5");
    EXPECT_EQ(ui->Tasks->text, "2 / 5");
    ui->ShowTaskCompletePopup();
    EXPECT_TRUE(ui->TaskCompletePopup->activeSelf());
    // Nothing here closes the popup; it has to hide itself within this time.
    w.run(5.1);
    EXPECT_FALSE(ui->TaskCompletePopup->activeSelf());
    ui->SlowDownInstruction();
    EXPECT_TRUE(find("HUD/SlowDown")->activeSelf());
}

TEST_F(Hud, RewardFiguresShowAsPlainNumbers) {
    auto* r = find("LevelComplete")->getComponent<levelcompleteReward>();
    r->Stats(150, 47, 60, 410, 200, 1);
    EXPECT_EQ(r->Coinearned(), "150");
    EXPECT_EQ(r->TimeTaken(), "47");
    EXPECT_EQ(r->Levelreward(), "60");
    EXPECT_EQ(r->Totalreward(), "410");
    EXPECT_EQ(r->Bonus(), "200");
    // The last argument multiplies the coins: 12.5 x 2 shows as "25", without decimals. The first
    // call passed 1, which left its 150 unchanged.
    r->Stats(12.5f, 1, 1, 1, 1, 2);
    EXPECT_EQ(r->Coinearned(), "25");
}

TEST_F(Hud, BackButtonOfAPopupFollowsTheTaggedPopupsOpen) {
    auto* popup = find("LevelComplete")->getComponent<PopUpUI>();
    engine::SceneObject* rate = w.rt().createObject("Rate");
    rate->setTag("Enjoying");
    // Stopped time makes the next check meaningful: a scale of 1 can then only come from
    // BackButton.
    w.rt().time().setTimeScale(0);
    popup->BackButton();  // closes the popup whose button it is, then shows the level-complete popup
    EXPECT_EQ(w.rt().time().timeScale(), 1);
    EXPECT_TRUE(find("LevelComplete")->activeSelf());
    // Clearing the first tag leaves LevelExit as the only one of the two in the scene, so the
    // second press takes the other path.
    rate->setTag("Untagged");
    engine::SceneObject* exit = w.rt().createObject("Exit");
    exit->setTag("LevelExit");
    popup->BackButton();  // the exit confirmation: as "Resume"
    EXPECT_TRUE(find("HUD")->activeSelf());
}

struct LevelList : Hud {
    LevelSelectionMenu* list = nullptr;
    // The unlocked level is written before the menu opens, because the list takes its state from
    // it on opening. The value goes in unclamped, so tests can pass ones outside the list.
    void show(int unlocked) {
        DataBase::shared()._data.UnlockLevels = unlocked;
        ui->SwitchMenu("LevelSelection");
        w.step();
        list = find("LevelSelection")->getComponent<LevelSelectionMenu>();
    }
    engine::SceneObject* level(int i) {
        return find("LevelSelection/List/Content/Level" + std::to_string(i));
    }
    bool interactable(int i) { return level(i)->getComponent<engine::Button>()->interactable; }
    float stars(int i) {
        return level(i)->findChild("Stars/Filled")->getComponent<engine::Image>()->fillAmount;
    }
};

// Each unlocked level scrolls the list by 240 units, so 5 gives 1200. The scroll ends at 12 x 240
// = 2880, which is why 14 stops there. Out-of-range values are clamped first: 40 behaves as 14 and
// -3 as 0.
TEST_F(LevelList, LocksStarsSelectionAndScrollFollowTheUnlockedLevel) {
    struct Case {
        int unlocked;
        float scroll;
    } cases[] = {{0, 0}, {5, 5 * 240}, {14, 12 * 240}, {40, 12 * 240}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        show(c.unlocked);
        const int u = std::clamp(c.unlocked, 0, 14);
        EXPECT_EQ(Variables::selectedLevel, u);
        for (int i = 0; i < 15; ++i) {
            SCOPED_TRACE(i);
            // One level past the unlocked one stays pressable, because pressing it offers the
            // unlock. With u = 5, levels 0 to 6 answer; 6 to 14 carry a lock, 6 alone has the
            // badge, and 0 to 4 have full stars.
            EXPECT_EQ(interactable(i), i <= u + 1);
            EXPECT_EQ(level(i)->childObject(4)->activeSelf(), i > u);                       // lock
            EXPECT_EQ(level(i)->childObject(4)->childObject(0)->activeSelf(), i == u + 1);  // unlock badge
            EXPECT_EQ(level(i)->childObject(1)->activeSelf(), i == u);                      // selection mark
            EXPECT_FLOAT_EQ(stars(i), i < u ? 1.0f : 0.0f);
        }
        w.run(4.0);
        EXPECT_FLOAT_EQ(
            find("LevelSelection/List/Content")->getComponent<engine::LayoutRect>()->anchoredPosition.y,
            c.scroll);
        // The log keeps lines from earlier cases, so the number in the searched text ties the
        // message to this case. It is expected only when clamping changed the value, here for 40
        // and -3.
        EXPECT_EQ(w.logs().contains("UnlockLevels " + std::to_string(c.unlocked) + " is outside"),
                  c.unlocked != u);
    }
}

TEST_F(LevelList, PressingLevelsSelectsOrOffersTheUnlockAndBackLeaves) {
    show(5);
    list->OnLevelButtonPress(2);
    EXPECT_EQ(Variables::selectedLevel, 2);
    EXPECT_TRUE(level(2)->childObject(1)->activeSelf());
    EXPECT_FALSE(level(5)->childObject(1)->activeSelf());
    // The instruction is typed out from its first character to the whole text.
    const std::string& want = list->instractionText[2];
    // A reference, not a copy: it follows the text area as characters are added.
    const std::string& typed = list->InstractionArea->text;
    EXPECT_LT(typed.size(), want.size());
    // A reverse search limited to position 0 succeeds only if the whole text starts with what has
    // been typed so far.
    EXPECT_EQ(want.rfind(typed, 0), 0u) << typed;
    auto* typer = list->InstractionArea->object().getComponent<UITextTypeWriter>();
    ASSERT_NE(typer, nullptr);
    ASSERT_TRUE(w.stepUntil([&] { return !typer->typing(); }, 5));
    EXPECT_EQ(list->InstractionArea->text, want);
    // With 5 unlocked, 6 is the next level, so the press opens the offer and leaves the selection
    // at 2.
    list->OnLevelButtonPress(6);
    EXPECT_EQ(Variables::_rewardedAdType, Variables::RewardedType::LEVELUNLOCK);
    EXPECT_TRUE(find("Unlock")->activeSelf());
    list->OnLevelButtonPress(9);  // further locked levels do nothing
    EXPECT_EQ(Variables::selectedLevel, 2);
    // The back key closes the unlock offer on top first, then leaves the list.
    auto back = [&] {
        // The key is released in a step of its own, so that the second call counts as a new press
        // rather than a held key.
        w.key(engine::KeyCode::Escape, true);
        w.step();
        w.key(engine::KeyCode::Escape, false);
        w.step();
    };
    back();
    EXPECT_FALSE(find("Unlock")->activeSelf());
    EXPECT_TRUE(find("LevelSelection")->activeSelf());
    back();
    EXPECT_TRUE(find("MainMenu")->activeSelf());
    EXPECT_FALSE(find("LevelSelection")->activeSelf());
}

// The list scrolls itself to the newest level after it opens. A finger going down on it stops that
// scroll, so the tap starts the level that was under the finger, not one that scrolled there after.
TEST_F(LevelList, APressStopsTheListsOwnScrollAndTheTapPicksWhatWasUnderTheFinger) {
    show(9);
    auto* content = find("LevelSelection/List/Content")->getComponent<engine::LayoutRect>();
    w.run(1.2);  // the scroll under way, far from its end
    const float moving = content->anchoredPosition.y;
    ASSERT_GT(moving, 0.0f);
    ASSERT_LT(moving, 9 * 240.0f);
    auto* uiSystem = w.rt().system<engine::UiSystem>();
    // The hit test below runs between steps, so the rectangles are first brought in line with the
    // current scroll position.
    uiSystem->layout(w.rt());
    auto* view = find("LevelSelection/List")->getComponent<engine::LayoutRect>();
    const engine::Vec2 at = view->screenCenter();
    int under = -1;
    // The ray may hit a picture or label inside a card, so the search climbs the parents until one
    // is a level. If none is, the result stays -1.
    for (engine::SceneObject* o = uiSystem->raycast(at); o && under < 0; o = o->parentObject())
        for (int i = 0; i < 15; ++i)
            if (o == level(i)) under = i;
    ASSERT_GE(under, 0);
    ASSERT_LT(under, 9);  // not the level the scroll is heading for
    w.input().feedTouch(0, at, true);
    w.step();
    // The finger rests on one spot for 30 more steps, so any scroll still running would show as
    // movement.
    for (int f = 0; f < 30; ++f) {
        w.input().feedTouch(0, at, true);
        w.step();
    }
    // Compared with the position read before the touch: the press must halt the scroll before it
    // advances even one more step.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, moving);
    w.input().feedTouch(0, at, false);
    w.step();
    EXPECT_EQ(Variables::selectedLevel, under);
    EXPECT_TRUE(level(under)->childObject(1)->activeSelf());
    w.run(3.0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, moving);  // stopped for this showing
}

// A locked level answers no press, but a finger put down on it still drags the list: with one level
// unlocked nearly the whole list is locked, and the levels after the fifteen are reached by dragging.
TEST_F(LevelList, ADragThatStartsOnALockedLevelScrollsTheList) {
    show(0);
    w.run(1.5);  // the list's own scroll (to level 0) is over
    auto* content = find("LevelSelection/List/Content")->getComponent<engine::LayoutRect>();
    ASSERT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
    auto* uiSystem = w.rt().system<engine::UiSystem>();
    uiSystem->layout(w.rt());
    // Level 2: locked, and not the next level, which offers its unlock.
    const engine::Vec2 from = level(2)->getComponent<engine::LayoutRect>()->screenCenter();
    int under = -1;
    for (engine::SceneObject* o = uiSystem->raycast(from); o && under < 0; o = o->parentObject())
        for (int i = 0; i < 15; ++i)
            if (o == level(i)) under = i;
    ASSERT_EQ(under, 2);
    ASSERT_FALSE(interactable(2));
    // The card is hit by the ray, yet no control claims the press, so the drag has to reach the
    // list behind it.
    ASSERT_EQ(uiSystem->pointerTarget(from), nullptr);
    // Eleven touches move the finger from 0 to 200 pixels in steps of 20. The check below asks for
    // more than 100 units of scroll, so it does not pin the exact ratio.
    for (int f = 0; f <= 10; ++f) {
        w.input().feedTouch(0, from + engine::Vec2(0, 20.0f * static_cast<float>(f)), true);
        w.step();
    }
    w.input().feedTouch(0, from + engine::Vec2(0, 200), false);
    w.step();
    EXPECT_GT(content->anchoredPosition.y, 100.0f);
    EXPECT_EQ(Variables::selectedLevel, 0);  // and nothing was picked
    EXPECT_FALSE(find("Unlock")->activeSelf());
}

TEST_F(LevelList, ModeButtonsSetTheModeAndOpenTheList) {
    auto* menu = find("MainMenu")->getComponent<MainMenu>();
    Variables::selectedLevel = 4;
    UserPrefs::modeUnlockArray[1] = true;  // the open world is bought (a locked one leads to its lock)
    menu->OpenWorld();
    EXPECT_EQ(GameManager::Instance->_currentGameMode, GameManager::GameMode::OpenWorld);
    EXPECT_TRUE(find("LevelSelection")->activeSelf());
    menu->ChallangeMode();
    EXPECT_EQ(GameManager::Instance->_currentGameMode, GameManager::GameMode::ChallangeMode);
}

// The HUD and the popups stay on screen and apart from 4:3 to 21:9.
TEST_F(Hud, LayoutHoldsFromFourThirdsToUltraWide) {
    auto* render = w.rt().system<engine::RenderSystem>();
    struct Size {
        int w, h;
    } sizes[] = {{1440, 1080}, {1920, 1080}, {2400, 1080}, {2520, 1080}, {1280, 720}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        render->setScreenSize(s.w, s.h);
        for (const char* menu :
             {"HUD", "LevelComplete", "LevelFail", "Pause", "Instruction", "LevelSelection"}) {
            SCOPED_TRACE(menu);
            ui->SwitchMenu(menu);
            // Corners are cached by layout, so the new size and menu need some frames before they
            // are read.
            w.run(0.2);
            engine::SceneObject* panel = find(menu);
            std::vector<std::array<engine::Vec2, 4>> boxes;
            // The HUD's widgets are its direct children; the other menus hold theirs one level
            // down, under their first child.
            engine::SceneObject* holder = std::string(menu) == "HUD" ? panel : panel->childObject(0);
            for (int i = 0; i < static_cast<int>(holder->transform().childCount()); ++i) {
                engine::SceneObject* c = holder->childObject(i);
                auto* r = c->getComponent<engine::LayoutRect>();
                if (!c->activeSelf() || !r) continue;
                auto k = r->cachedCorners();
                // Corners 0 and 2 are opposite, lowest and highest on both axes, so their
                // difference is the size in pixels. Half a pixel of overshoot is tolerated at the
                // screen edges.
                EXPECT_GT(k[2].x - k[0].x, 20) << c->name() << " is not laid out";
                EXPECT_GT(k[2].y - k[0].y, 20) << c->name() << " is not laid out";
                for (auto& p : k) {
                    EXPECT_GE(p.x, -0.5f) << c->name();
                    EXPECT_LE(p.x, static_cast<float>(s.w) + 0.5f) << c->name();
                    EXPECT_GE(p.y, -0.5f) << c->name();
                    EXPECT_LE(p.y, static_cast<float>(s.h) + 0.5f) << c->name();
                }
                if (std::string(menu) == "HUD") boxes.push_back(k);
            }
            // HUD widgets never cover one another.
            for (size_t a = 0; a < boxes.size(); ++a)
                for (size_t b = a + 1; b < boxes.size(); ++b) {
                    // Two boxes are apart if one ends before the other begins on either axis.
                    // Touching is allowed: spans 0 to 100 and 100 to 180 count as apart.
                    bool apart = boxes[a][2].x <= boxes[b][0].x || boxes[b][2].x <= boxes[a][0].x ||
                                 boxes[a][2].y <= boxes[b][0].y || boxes[b][2].y <= boxes[a][0].y;
                    EXPECT_TRUE(apart) << a << " and " << b;
                }
        }
        // Showing the menus may have changed the time scale, so the next size starts at normal
        // speed again.
        w.rt().time().setTimeScale(1);
    }
}

}  // namespace

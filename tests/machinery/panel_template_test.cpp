// The shipped arm panel: its hold buttons reach the handles through the press and release operations,
// and every button sits on screen, clear of the others of its scheme, from 4:3 to 21:9.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/render_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/vehical_sound_system.hpp"
#include "state/data_base.hpp"
#include "state/variables.hpp"
#include "tests/machinery/machine_fixture.hpp"
#include "tests/support/test_world.hpp"

namespace {

using machine_test::MachineWorld;
using machine_test::SceneObject;

// Plays level `level` (0-based) at `difficulty` from the menu scene; the arm panel, or null.
engine::SceneObject* armPanelOfLevel(testing_support::TestWorld& w, int level, DifficultyLevel difficulty) {
    DataBase::shared()._data.difficultyLevel = difficulty;
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    Variables::selectedLevel = level;
    if (!w.rt().loadScene(4)) return nullptr;
    w.run(6);
    return w.rt().find("GameplayCanvas/DrivingControls/MachineControls");
}

TEST(ArmPanelTemplate, HoldButtonsMoveTheHandlesAndEveryButtonIsOnScreen) {
    for (int width : {960, 1280, 1680}) {
        SCOPED_TRACE(width);
        MachineWorld m;
        m.rt().system<engine::RenderSystem>()->setScreenSize(width, 720);
        SceneObject* hud = m.rt().instantiate("ui/machine_controls");
        ASSERT_NE(hud, nullptr);
        auto* ui = hud->getComponent<UIInputControls>();
        ASSERT_NE(ui, nullptr);
        m.refs->_UIController = hud;
        m.panel->setActive(false);
        DataBase::shared()._data.difficultyLevel = DifficultyLevel::Hard;
        hud->setActive(false);
        hud->setActive(true);
        m.hvc->speed = 100;
        m.hvc->Handle2Range = 0.5f;
        m.steps(2);
        hud->findChild("Hard/Slew")->setActive(true);  // as for a machine with an upper body
        std::vector<std::pair<std::string, engine::Vec2>> centres;
        for (const char* path : {"Hard/Handle1/Up", "Hard/Handle1/Down", "Hard/Handle2/Up",
                                 "Hard/Handle2/Down", "Hard/Handle3/Up", "Hard/Handle3/Down",
                                 "Hard/Slew/Left", "Hard/Slew/Right", "Handle4/Up", "Handle4/Down"}) {
            engine::Vec2 at;
            ASSERT_TRUE(engine::ui::screenCenterOf(*hud->findChild(path), at)) << path;
            EXPECT_GT(at.x, 40);
            EXPECT_LT(at.x, width - 40);
            EXPECT_GT(at.y, 40);
            EXPECT_LT(at.y, 680);
            for (auto& [other, c] : centres) EXPECT_GT(glm::distance(at, c), 60) << path << " on " << other;
            centres.emplace_back(path, at);
        }
        engine::Vec2 down;
        ASSERT_TRUE(engine::ui::screenCenterOf(*hud->findChild("Hard/Handle2/Down"), down));
        m.w.input().feedTouch(0, down, true);
        m.steps(3);
        EXPECT_LT(m.hvc->Handle2Range, 0.48f);
        m.w.input().feedTouch(0, down, false);
        m.steps(1);
        float after = m.hvc->Handle2Range;
        m.steps(3);
        EXPECT_FLOAT_EQ(m.hvc->Handle2Range, after);  // released: no more steps
        EXPECT_FALSE(hud->findChild("Easy")->activeSelf());
        EXPECT_FLOAT_EQ(hud->findChild("TaskBar/Fill")->getComponent<engine::Image>()->fillAmount, 0);
        ui->FillTask(0.25f);
        EXPECT_FLOAT_EQ(hud->findChild("TaskBar/Fill")->getComponent<engine::Image>()->fillAmount, 0.25f);
    }
}

// In the level the controller is the driving panel; a machine arriving later still sets the arm panel
// beside it to its own number of handles.
TEST(ArmPanelTemplate, AMachineSetsTheArmPanelBesideTheDrivingControls) {
    MachineWorld m;
    m.refs->_UIController = m.rt().createObject("DrivingControls");
    m.steps(1);
    m.ui->SetControlls(0);
    ASSERT_FALSE(m.h1->activeSelf());
    SceneObject* loader = m.rt().createObject("Loader");
    auto* hvc = loader->addComponent<HeavyVehicalControls>();
    hvc->vehicalNumberOfHandels = 2;
    m.steps(1);
    EXPECT_TRUE(m.h1->activeSelf());
    EXPECT_TRUE(m.h2->activeSelf());
    EXPECT_FALSE(m.h3->activeSelf());
}

// On the gameplay scene the arm panel is fitted to the machine: as many handles as it has, titled as it
// names them (the panel's own titles otherwise), with slew buttons that swing its upper body while held,
// where it has one, and their keys named in the HUD's key hint. The levels are played one after another
// in one run, as a player goes from level to level: nothing of the last machine stays.
TEST(ArmPanelTemplate, ThePanelFitsTheMachineTitlesAndSlewButtons) {
    struct Case {
        int level;
        const char* titles[3];  // "": the handle is not shown
        bool slew;
        bool swing;  // hold the slew button and watch the upper body turn
    } cases[] = {{6, {"LUFF", "EXTEND", "HOOK"}, true, true},  // crane
                 {9, {"BOOM", "ARM", "BUCKET"}, true, false},  // excavator
                 {0, {"LIFT", "TILT", ""}, false, false},      // forklift
                 {7, {"BLADE", "", ""}, false, false},         // bulldozer
                 {8, {"BED", "", ""}, false, false},           // dump truck
                 {13, {"CHUTE", "", ""}, false, false}};       // mixer truck at the pour
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    engine::SceneObject* hint = w.rt().find("GameManager")->findChild("HUD/Keys");
    ASSERT_TRUE(hint);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::SceneObject* panel = armPanelOfLevel(w, c.level, DifficultyLevel::Hard);
        ASSERT_TRUE(panel);
        for (int h = 0; h < 3; ++h) {
            engine::SceneObject* handle = panel->findChild("Hard/Handle" + std::to_string(h + 1));
            ASSERT_TRUE(handle);
            const bool shown = *c.titles[h] != 0;
            EXPECT_EQ(handle->activeInHierarchy(), shown) << h + 1;
            engine::SceneObject* label = handle->findChild("Title/Label");
            ASSERT_TRUE(label);
            if (shown) {
                EXPECT_EQ(label->getComponent<engine::Text>()->text, c.titles[h]);
            }
        }
        engine::SceneObject* slew = panel->findChild("Hard/Slew");
        ASSERT_TRUE(slew);
        EXPECT_EQ(slew->activeInHierarchy(), c.slew);
        EXPECT_EQ(hint->getComponent<engine::Text>()->text,
                  c.slew ? "W/S drive  A/D steer  Q/E slew" : "W/S drive  A/D steer");
        if (!c.swing) continue;
        auto* hvc = w.rt().findObjectOfType<HeavyVehicalControls>();
        ASSERT_TRUE(hvc && hvc->UperBody);
        engine::Transform& body = hvc->UperBody->transform();
        // Measured against the chassis, which may settle on its wheels meanwhile.
        auto yaw = [&] {
            return std::remainder(body.eulerAngles().y - hvc->transform().eulerAngles().y, 360.0f);
        };
        engine::Vec2 right;
        ASSERT_TRUE(engine::ui::screenCenterOf(*panel->findChild("Hard/Slew/Right"), right));
        const float before = yaw();
        w.input().feedTouch(0, right, true);
        w.run(2);
        w.input().feedTouch(0, right, false);
        w.step();
        const float turned = std::remainder(yaw() - before, 360.0f);
        // One step a frame: two seconds at 60 frames a second.
        EXPECT_NEAR(turned, 120 * hvc->VerticalRotation * hvc->RotaionMultiplayer,
                    2 * hvc->RotaionMultiplayer);
        const float released = yaw();
        w.run(0.5);
        EXPECT_NEAR(yaw(), released, 0.01f);
    }
}

}  // namespace

// At Easy a machine whose arm has no bucket or hook works its handle with the Easy panel's own buttons,
// titled as the Hard panel names it, and holding one moves the handle exactly as holding the Hard panel's
// button does. A machine with a bucket gets none of them (pick and drop serve it).
TEST(ArmPanelTemplate, TheEasyPanelHoldsTheHandleButtonsOfAMachineWithoutABucket) {
    struct Case {
        int level;
        const char* title;       // "": no easy handle buttons
    } cases[] = {{7, "BLADE"},   // bulldozer
                 {8, "BED"},     // dump truck
                 {12, "CHUTE"},  // mixer truck on the building plot
                 {9, ""}};       // excavator
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::SceneObject* panel = armPanelOfLevel(w, c.level, DifficultyLevel::Easy);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->findChild("Easy")->activeInHierarchy());
        EXPECT_FALSE(panel->findChild("Hard")->activeInHierarchy());
        engine::SceneObject* easy = panel->findChild("Easy/Handle1");
        ASSERT_TRUE(easy);
        const bool own = *c.title != 0;
        EXPECT_EQ(easy->activeInHierarchy(), own);
        if (!own) continue;
        EXPECT_FALSE(panel->findChild("Easy/Pick")->activeInHierarchy());
        EXPECT_FALSE(panel->findChild("Easy/Drop")->activeInHierarchy());
        EXPECT_EQ(easy->findChild("Title/Label")->getComponent<engine::Text>()->text, c.title);

        auto* hvc = w.rt().findObjectOfType<HeavyVehicalControls>();
        ASSERT_TRUE(hvc);
        const double step = w.rt().time().fixedDelta();
        // Holds a button for a number of physics steps and gives how far handle 1 moved.
        auto hold = [&](const std::string& path, int steps) {
            engine::Vec2 at;
            EXPECT_TRUE(engine::ui::screenCenterOf(*panel->findChild(path), at)) << path;
            const float before = hvc->Handle1Range;
            w.input().feedTouch(0, at, true);
            w.frames(steps, step);
            w.input().feedTouch(0, at, false);
            w.frames(2, step);
            return hvc->Handle1Range - before;
        };
        const float easyUp = hold("Easy/Handle1/Up", 20);
        EXPECT_GT(easyUp, 0);
        EXPECT_NEAR(hold("Easy/Handle1/Down", 20), -easyUp, 1e-5f);
        // The same handle, the same way, from the Hard panel.
        DataBase::shared()._data.difficultyLevel = DifficultyLevel::Hard;
        panel->setActive(false);
        panel->setActive(true);
        ASSERT_TRUE(panel->findChild("Hard/Handle1")->activeInHierarchy());
        EXPECT_NEAR(hold("Hard/Handle1/Up", 20), easyUp, 1e-5f);
    }
}

// At Easy a machine that swings (the crane, the excavator) has slew buttons on the Easy panel too: held,
// they turn the upper body as the Hard panel's do, with the lever's click on press and release and its
// loop while held. A machine that does not swing shows none.
TEST(ArmPanelTemplate, TheEasyPanelSlewsAMachineThatSwings) {
    struct Case {
        int level;
        bool slew;
    } cases[] = {{6, true}, {9, true}, {0, false}, {8, false}};  // crane, excavator, forklift, dump truck
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::SceneObject* panel = armPanelOfLevel(w, c.level, DifficultyLevel::Easy);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->findChild("Easy")->activeInHierarchy());
        engine::SceneObject* slew = panel->findChild("Easy/Slew");
        ASSERT_TRUE(slew);
        EXPECT_EQ(slew->activeInHierarchy(), c.slew);
        EXPECT_FALSE(panel->findChild("Hard/Slew")->activeInHierarchy());  // the Hard panel is hidden
        if (!c.slew) continue;
        auto* hvc = w.rt().findObjectOfType<HeavyVehicalControls>();
        ASSERT_TRUE(hvc && hvc->UperBody && hvc->vss());
        VehicalSoundSystem* vss = hvc->vss();
        ASSERT_TRUE(vss->LiverSource && vss->EngineSoundEffect);
        engine::Transform& body = hvc->UperBody->transform();
        auto yaw = [&] {
            return std::remainder(body.eulerAngles().y - hvc->transform().eulerAngles().y, 360.0f);
        };
        for (const char* side : {"Left", "Right"}) {
            SCOPED_TRACE(side);
            engine::Vec2 at;
            ASSERT_TRUE(engine::ui::screenCenterOf(*panel->findChild(std::string("Easy/Slew/") + side), at));
            // Clear of Pick and Drop, which share the panel.
            for (const char* other : {"Easy/Pick", "Easy/Drop"}) {
                engine::Vec2 o;
                ASSERT_TRUE(engine::ui::screenCenterOf(*panel->findChild(other), o));
                EXPECT_GT(glm::distance(at, o), 100) << other;
            }
            const float before = yaw();
            int clicks = vss->EngineSoundEffect->activeOneShots();
            w.input().feedTouch(0, at, true);
            w.step();
            EXPECT_EQ(vss->EngineSoundEffect->activeOneShots(), clicks + 1);  // the press clicks
            w.run(1);
            EXPECT_TRUE(vss->LiverSource->isPlaying());
            clicks = vss->EngineSoundEffect->activeOneShots();
            w.input().feedTouch(0, at, false);
            w.step();
            EXPECT_EQ(vss->EngineSoundEffect->activeOneShots(), clicks + 1);  // and so does the release
            w.frames(2);
            EXPECT_FALSE(vss->LiverSource->isPlaying());
            const float turned = std::remainder(yaw() - before, 360.0f);
            // One step a frame, right positive: a second and a frame at 60 frames a second.
            const float expected = 61 * hvc->VerticalRotation * hvc->RotaionMultiplayer;
            EXPECT_NEAR(turned, std::string(side) == "Right" ? expected : -expected,
                        3 * hvc->RotaionMultiplayer);
        }
    }
}

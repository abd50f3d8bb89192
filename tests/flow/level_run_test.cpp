// A level on the real gameplay scene and menu canvas: the clock, the one end of a level, the reward and
// its save, the pause popup, task counting and the values read from files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <functional>

#include "audio_env/sounds_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/services/radar.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/hold_button.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "flow/tutorial_manager.hpp"
#include "machinery/collision_system.hpp"
#include "machinery/dump_truck.hpp"
#include "machinery/event_trigger_controller.hpp"
#include "machinery/jeep_sound_system.hpp"
#include "machinery/task_triggers.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "tests/support/test_world.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/ui_manager.hpp"

namespace {

using nlohmann::json;

struct Level : ::testing::Test {
    testing_support::TestWorld w;
    void SetUp() override {
        w.attachGame();
        w.rt().trace().setCapture(true);
        ASSERT_TRUE(w.rt().loadBuildList());
        ASSERT_TRUE(w.rt().loadScene(1));
        w.step();
        ASSERT_TRUE(GameManager::Instance && UIManager::instance);
        GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    }
    // Opens the gameplay scene on a level; with `play`, waits out the instruction panel.
    void open(int level, bool play = true) {
        w.rt().trace().clearCapture();
        Variables::selectedLevel = level;
        ASSERT_TRUE(w.rt().loadScene(4));
        w.step();
        if (play) w.run(5.1);
    }
    GamePlayManag* run() { return w.rt().findObjectOfType<GamePlayManag>(); }
    std::string timerText() { return UIManager::instance->MissionTimmer->text; }
    bool shown(const char* menu) {
        engine::SceneObject* p = w.rt().find("GameManager")->findChild(menu);
        return p && p->activeInHierarchy();
    }
    int count(const char* ev) {
        int n = 0;
        for (auto& e : w.rt().trace().captured()) n += e["event"] == ev;
        return n;
    }
    engine::Color paintColour(const std::string& material) {
        engine::SceneRenderer* scene = engine::sceneRendererOf(w.rt());
        engine::MaterialPtr m = scene ? scene->materials().load(w.rt(), material) : nullptr;
        return m ? m->color : engine::Color(-1, -1, -1, -1);
    }
    int coins() { return DataBase::shared()._data.Coins; }
    int fileCoins() {
        w.finishSaves();
        auto text = engine::readFile(DataBase::shared().path());
        return text ? json::parse(*text)["_Data"]["Coins"].get<int>() : -1;
    }
};

// Walks from the instruction panel into play. The clock ticks at once on starting, so a limit of
// 30 would read 00:0:29 straight away and 00:0:26 three seconds later.
TEST_F(Level, InstructionsThenHudThenTheClockCountsDown) {
    open(0, false);
    EXPECT_TRUE(shown("Instruction"));
    EXPECT_EQ(w.rt().find("GameManager/Instruction/Card/Text")->getComponent<engine::Text>()->text,
              References::Instance->currentLevel.GamePlayInstruction[0]);
    EXPECT_TRUE(References::Player && References::Env && References::CurrentLevelData);
    EXPECT_FALSE(References::levelstart);
    w.run(5.1);
    EXPECT_TRUE(shown("HUD"));
    EXPECT_FALSE(shown("Instruction"));
    EXPECT_TRUE(References::levelstart);
    const float limit = References::Instance->currentLevel.levelTime;
    EXPECT_EQ(timerText(), "00:0:" + std::to_string(static_cast<int>(limit) - 1));  // at once, without a wait
    EXPECT_EQ(UIManager::instance->Tasks->text, "0 / 3");
    w.run(3.0);
    EXPECT_EQ(timerText(), "00:0:" + std::to_string(static_cast<int>(limit) - 4));
}

TEST_F(Level, LeftIdleItFailsAtItsLimitAndPaysNothing) {
    open(0);
    const int before = coins();
    const float limit = References::Instance->currentLevel.levelTime;
    w.run(limit - 1.5);
    EXPECT_FALSE(References::levelfail);
    w.run(2.0);
    EXPECT_TRUE(References::levelfail);
    EXPECT_EQ(count("level_failed"), 1);
    EXPECT_TRUE(shown("LevelFail"));
    EXPECT_EQ(w.rt().find("GameManager/LevelFail/Card/Hint")->getComponent<engine::Text>()->text,
              "If you are unable to finish the level, Buy a new stronger forklift");
    w.run(6.0);
    EXPECT_EQ(count("coins_changed"), 0);
    EXPECT_EQ(coins(), before);
    EXPECT_FALSE(References::Instance->_UIController->activeSelf());
}

TEST_F(Level, PausedTheTimerStandsStillAndResumesAfter) {
    // By the buttons, and by the back key (Escape) as a desktop player does.
    auto escape = [&] {
        w.key(engine::KeyCode::Escape, true);
        w.step();
        w.key(engine::KeyCode::Escape, false);
        w.step();
        return true;
    };
    const struct Case {
        const char* how;
        std::function<bool()> pause, resume;
    } cases[] = {
        {"buttons", [&] { return w.click("GameManager/HUD/PauseButton"); },
         [&] { return w.click("GameManager/Pause/Card/Resume"); }},
        {"the back key", escape, escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open(0);
        w.run(1.0);
        ASSERT_TRUE(c.pause());
        w.run(0.2);
        EXPECT_TRUE(shown("Pause"));
        EXPECT_TRUE(shown("TopBar"));  // the pause screen's coin bar
        EXPECT_EQ(w.rt().time().timeScale(), 0);
        const std::string frozen = timerText();
        w.run(4.0);
        EXPECT_EQ(timerText(), frozen);
        ASSERT_TRUE(c.resume());
        EXPECT_TRUE(shown("HUD"));
        EXPECT_FALSE(shown("TopBar"));  // not left over the timer and the task count
        EXPECT_EQ(w.rt().time().timeScale(), 1);
        w.run(2.1);
        EXPECT_NE(timerText(), frozen);
    }
}

// Whichever end comes first is final. Later calls to the other end, or to the same one again, must
// add no event, pay nothing and leave the first popup in place.
TEST_F(Level, ALevelEndsOnce) {
    struct Case {
        const char* name;
        bool failFirst;
    } cases[] = {{"fail, then complete", true}, {"complete, then fail, then complete", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(0);
        if (c.failFirst) {
            run()->LevelFail();
            run()->LevelComplete();
        } else {
            run()->LevelComplete();
            run()->LevelFail();
            run()->LevelComplete();
        }
        // A task finished after the end must not count either: the number left stays as it was and
        // no task_counted event appears.
        const int tasksLeft = References::Instance->currentLevel.TaskAmount;
        References::Instance->TaskComplete();
        EXPECT_EQ(References::Instance->currentLevel.TaskAmount, tasksLeft);
        // The popup and the reward come with a delay, so the counts are taken only after it, when
        // a second end would have had time to act.
        w.run(6.0);
        EXPECT_EQ(count("level_failed"), c.failFirst ? 1 : 0);
        EXPECT_EQ(count("level_completed"), c.failFirst ? 0 : 1);
        EXPECT_EQ(count("coins_changed"), c.failFirst ? 0 : 1);
        EXPECT_EQ(count("task_counted"), 0);
        EXPECT_TRUE(shown(c.failFirst ? "LevelFail" : "LevelComplete"));
    }
}

TEST_F(Level, TheClockRunsOnceHoweverOftenItIsStarted) {
    open(0);
    run()->StartGameplay();  // a second start, as after a cut-scene
    run()->StartGameplay();
    w.run(3.0);
    // open() leaves play running for about 0.1 seconds, so ticks fall at roughly 0, 1, 2 and 3
    // seconds, which makes 4. If the two extra starts each added a clock, the sum would be near
    // 12.
    EXPECT_FLOAT_EQ(run()->timmer, 4);  // the first tick at once, then one a second
}

TEST_F(Level, TheRewardIsPaidAndSavedInOneStepAndDoublesOnce) {
    open(0);
    const int before = coins();
    run()->LevelComplete();
    w.run(5.1);
    ASSERT_TRUE(shown("LevelComplete"));
    const auto& ev = w.rt().trace().captured();
    size_t at = 0;
    for (size_t i = 0; i < ev.size(); ++i)
        if (ev[i]["event"] == "coins_changed") at = i;
    ASSERT_NE(at, 0u);
    ASSERT_LT(at + 1, ev.size());
    // Asked for in the same call, and on disk by the end of the frame.
    EXPECT_EQ(ev[at + 1]["event"], "save_queued");
    EXPECT_EQ(ev[at + 1]["file"], "DataBase");
    bool written = false;
    for (size_t i = at + 2; i < ev.size() && !written; ++i)
        written = ev[i]["event"] == "file_saved" && ev[i]["file"] == "DataBase" &&
                  ev[i]["save"] >= ev[at + 1]["save"] && ev[i]["frame"] == ev[at]["frame"];
    EXPECT_TRUE(written);
    const int paid = coins() - before;
    EXPECT_GE(paid, 600 + 150);  // level 0's reward plus 50..79 plus 100..299
    EXPECT_LE(paid, 600 + 378);
    EXPECT_EQ(fileCoins(), coins());
    auto* reward = w.rt().findObjectOfType<levelcompleteReward>();
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->Totalreward(), std::to_string(paid));
    EXPECT_EQ(reward->Coinearned(), "600");

    auto* popup = w.rt().find("GameManager/LevelComplete")->getComponent<PopUpUI>();
    popup->DoubleReward();
    popup->DoubleReward();
    EXPECT_EQ(coins(), before + 2 * paid);
    EXPECT_EQ(fileCoins(), coins());
}

TEST_F(Level, NextStopsAtTheLastLevel) {
    // In one run: the last level hides Next, and a level played after it shows it again.
    for (int level : {13, 14, 12}) {
        SCOPED_TRACE(level);
        open(level, false);
        UIManager::instance->SwitchMenu("LevelComplete");
        auto* popup = w.rt().find("GameManager/LevelComplete")->getComponent<PopUpUI>();
        EXPECT_EQ(popup->NextButton->activeSelf(), level < 14);
        popup->OnButtonPress("Next");
        EXPECT_EQ(Variables::selectedLevel, level < 14 ? level + 1 : 14);
        w.run(1.0);
    }
}

TEST_F(Level, AGateTriggerCountsOnceAndShowsOnTheHud) {
    open(0);
    engine::SceneObject* gate = References::CurrentLevelData->findChild("GateTask1");
    ASSERT_TRUE(gate);
    auto* trigger = gate->getComponent<TaskCompleteTrigger>();
    // Two colliders of the vehicle entering in the same step.
    engine::SceneObject* body = References::Player.get();  // the vehicle's chassis collider sits on its root
    auto* first = body->getComponent<engine::BoxCollider>();
    engine::SceneObject* extra = w.rt().createObject("Extra", &body->transform());
    // Tagged like the vehicle, so the second entry cannot be turned away for its tag and has to be
    // stopped by the trigger's own once-only rule.
    extra->setTag("Player");
    auto* second = extra->addComponent<engine::BoxCollider>();
    // The handlers are called by hand, which puts both entries in one step without relying on the
    // physics to produce them.
    trigger->onTriggerEnter(*first);
    trigger->onTriggerEnter(*second);
    // TaskAmount counts down while the HUD counts up: 3 tasks less one leaves 2, shown as "1 / 3".
    // A double count would leave 1 and show "2 / 3".
    EXPECT_EQ(References::Instance->currentLevel.TaskAmount, 2);
    EXPECT_EQ(UIManager::instance->Tasks->text, "1 / 3");
    EXPECT_EQ(count("task_counted"), 1);
    EXPECT_FALSE(gate->getComponent<engine::BoxCollider>()->enabled());
}

// A count made through the level manager (a cleared mud floor counts that way) shows on the HUD too.
TEST_F(Level, ACountThroughTheLevelManagerShowsOnTheHud) {
    open(0);
    auto* lm = w.rt().findObjectOfType<LevelManager>();
    ASSERT_TRUE(lm);
    lm->TaskComplete();
    EXPECT_EQ(UIManager::instance->Tasks->text, "1 / 3");
    lm->TaskComplete();
    EXPECT_EQ(UIManager::instance->Tasks->text, "2 / 3");
    // Each count leaves exactly one trace event, so the HUD was not brought up to date by counting
    // a task twice.
    EXPECT_EQ(count("task_counted"), 2);
}

TEST_F(Level, AGarageModelPaintsTheLevelsOwnMachineAndLeavesItsToolsOn) {
    const struct {
        int level;
        VehicleList list;
        const char* machine;  // the level's own template
        const char* body;     // the material the garage paints
        const char *tool, *toolTag;
    } cases[] = {
        {10, VehicleList::DumpTruck, "vehicles/dump_truck_l10", "machines/yellow", "MudSensor", "MUD"},
        {12, VehicleList::Mixer, "vehicles/mixer_truck_site", "machines/orange", "PushBar", "destroy"},
        {13, VehicleList::Mixer, "vehicles/mixer_truck_pour", "machines/orange", "MudSensor", "MUD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        VehicleChoice choice;
        choice.chosen = true;
        choice.model = 2;
        choice.body = c.body;
        choice.paint = "garage/paint_red";
        choice.topSpeed = Constants::JeepTopSpeed[2];
        VehicleChoices::byList[static_cast<size_t>(c.list)] = choice;
        open(c.level, false);
        engine::SceneObject* v = References::Player.get();
        ASSERT_TRUE(v);
        engine::SceneObject* plain =
            w.rt().instantiate(c.machine, engine::Vec3(0, -50, 0), engine::Quat(1, 0, 0, 0));
        ASSERT_TRUE(plain);
        // The level's own machine, with the tool its work needs and the load it carries.
        engine::SceneObject* tool = v->findChild(c.tool);
        ASSERT_TRUE(tool);
        EXPECT_TRUE(tool->compareTag(c.toolTag));
        EXPECT_EQ(v->getComponent<DumpTruck>()->Prefab.path, plain->getComponent<DumpTruck>()->Prefab.path);
        // Painted and rated as the garage model: 40 top-speed points over the first model, 20 % faster.
        EXPECT_FLOAT_EQ(v->getComponent<engine::VehicleController>()->maxSpeed,
                        plain->getComponent<engine::VehicleController>()->maxSpeed * 1.2f);
        int painted = 0;
        std::vector<engine::Renderer*> rs;
        v->getComponentsInChildren(rs, true);
        for (engine::Renderer* r : rs)
            if (r->sharedMaterial() && r->sharedMaterial()->name == c.body &&
                r->sharedMaterial()->color == paintColour("garage/paint_red"))
                ++painted;
        EXPECT_GT(painted, 0);
        w.rt().destroy(plain);
    }
}

TEST_F(Level, OutOfRangeFileValuesAreClampedWithAWarning) {
    open(99, false);
    EXPECT_TRUE(w.logs().contains("selectedLevel 99 is outside the catalogue"));
    EXPECT_EQ(References::Instance->currentLevel.Number, 15);

    auto* input = w.rt().system<engine::Input>();
    input->vehicleSettings().mobileInputMode = engine::MobileInputMode::Tilt;
    DataBase::shared()._data.controls = static_cast<GameControls>(7);
    open(0, false);
    EXPECT_EQ(input->vehicleSettings().mobileInputMode, engine::MobileInputMode::Tilt);
    EXPECT_TRUE(w.logs().contains("Stored controls value 7"));
    DataBase::shared()._data.controls = GameControls::Steering;
    open(0, false);
    EXPECT_EQ(input->vehicleSettings().mobileInputMode, engine::MobileInputMode::SteeringWheel);
}

TEST_F(Level, TheOpenWorldPlaysItsOwnEntryAndIsNeverFailedByTheClock) {
    GameManager::Instance->_currentGameMode = GameManager::GameMode::OpenWorld;
    open(0);
    EXPECT_EQ(References::Instance->currentLevel.LevelPrefabPath[0].path, "levels/open_world");
    EXPECT_TRUE(References::Player);
    w.run(20.0);
    EXPECT_FALSE(References::levelfail);
    EXPECT_EQ(count("level_failed"), 0);
    EXPECT_EQ(DataBase::shared()._data.UnlockLevels, 0);
}

TEST_F(Level, PopupButtonsLeadToTheirScenes) {
    struct Case {
        const char* popup;
        const char* button;
        const char* scene;
        // The selectedLevel expected after the press: Restart and Home keep 0, Next moves it on to
        // 1. The order of the cases matters, because the steps after the loop go on from the
        // Garage scene the last one ends in.
        int level;
    } cases[] = {{"LevelFail", "Restart", "GamePlayScene", 0},
                 {"Pause", "Home", "MenuScene", 0},
                 {"LevelComplete", "Next", "Garage", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        open(0);
        UIManager::instance->SwitchMenu(c.popup);
        w.run(0.2);
        ASSERT_TRUE(w.click(std::string("GameManager/") + c.popup + "/Card/" + c.button));
        w.run(2.0);
        EXPECT_EQ(w.rt().activeScene().name, c.scene);
        EXPECT_EQ(Variables::selectedLevel, c.level);
        // The pause popup sets the time scale to 0, so leaving through it has to put 1 back or the
        // next scene would stand still.
        EXPECT_EQ(w.rt().time().timeScale(), 1);
    }
    // The vehicle-selection stand-in plays the next level.
    ASSERT_TRUE(w.click("GameManager/SelectionMenu/PlayButton"));
    w.run(2.0);
    EXPECT_EQ(w.rt().activeScene().name, "GamePlayScene");
    // Next left selectedLevel at 1, which is the level with Number 2.
    EXPECT_EQ(References::Instance->currentLevel.Number, 2);
}

TEST_F(Level, TheTutorialStepIsMarkedDoneAndSaved) {
    // Cleared first, so that the flag found true below must have been set by this load.
    UserPrefs::isTutorialFinished = false;
    open(0, false);
    // Both texts are matched letter by letter, spelling included, so they have to change together
    // with the code that logs them.
    EXPECT_TRUE(w.logs().contains("Tutorial Aready done"));
    EXPECT_TRUE(w.logs().contains("Tutorial Skipped"));
    EXPECT_TRUE(UserPrefs::isTutorialFinished);
    int profileSaves = 0;
    // Two stores report file_saved, so the file name is checked too. At least one save is asked
    // for and not exactly one, which leaves room for other profile saves during the load.
    for (auto& e : w.rt().trace().captured())
        profileSaves += e["event"] == "file_saved" && e["file"] == "profile.kvs";
    EXPECT_GE(profileSaves, 1);
}

// Wires a trigger by hand as a scene would: the spot, the button object with its glow child, the
// tutorial manager's Race slot and the listener that calls PlayEvent(). All of it has to be in
// place before the first onTriggerEnter().
TEST_F(Level, ATutorialTriggerHoldsTheVehicleForASecond) {
    open(0);
    engine::SceneObject* spot = w.rt().createObject("Spot");
    spot->transform().setPosition({3, 0.5f, 9});
    auto* t = spot->addComponent<TutorialTriggerEvent>();
    t->_button = Tutorial_button::Race;
    engine::SceneObject* race = w.rt().createObject("RaceButton");
    engine::SceneObject* glow = w.rt().createObject("Glow", &race->transform());
    glow->setActive(false);
    References::Instance->TutorialUI->getComponent<TutorialManager>()->Race = race;
    t->Event.addListener([t](const engine::Value&) { t->PlayEvent(); });

    engine::SceneObject* stranger = w.rt().createObject("Crate");
    stranger->setTag("pickupitem");
    // An object with another tag is logged and otherwise ignored, so the glow stays off.
    t->onTriggerEnter(*stranger->addComponent<engine::BoxCollider>());
    EXPECT_TRUE(w.logs().contains("pickupitem"));
    EXPECT_FALSE(glow->activeSelf());

    auto* vc = References::Player->getComponent<engine::VehicleController>();
    // The vehicle is given speed first, otherwise the check for zero velocity would hold even if
    // the trigger never stopped it.
    References::Player->getComponent<engine::RigidBody>()->setVelocity({0, 0, 8});
    t->onTriggerEnter(*References::Player->getComponent<engine::BoxCollider>());
    EXPECT_EQ(References::Player->transform().position(), engine::Vec3(3, 0.5f, 9));
    EXPECT_EQ(References::Player->getComponent<engine::RigidBody>()->velocity(), engine::Vec3(0, 0, 0));
    EXPECT_FALSE(vc->canControl);
    EXPECT_TRUE(glow->activeSelf());
    // Checks at 0.9 and 1.1 seconds bracket the one-second hold, after which control comes back
    // without any further call.
    w.run(0.9);
    EXPECT_FALSE(vc->canControl);
    w.run(0.2);
    EXPECT_TRUE(vc->canControl);

    // A number outside the enumeration must end in a log line and not in an access to a button
    // that does not exist.
    References::Instance->TutorialUI->getComponent<TutorialManager>()->ActivateButton(
        static_cast<Tutorial_button>(13));
    EXPECT_TRUE(w.logs().contains("_button 13 is not a tutorial button"));
}

TEST_F(Level, FinishingTheNewestLevelUnlocksTheNextOnce) {
    struct Case {
        int unlocked, played, after;
        bool saved;
    } cases[] = {{0, 0, 1, true}, {1, 0, 1, false}, {14, 14, 14, false}, {13, 13, 14, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unlocked) + " " + std::to_string(c.played));
        DataBase::shared()._data.UnlockLevels = c.unlocked;
        open(c.played);
        w.rt().trace().clearCapture();
        run()->LevelComplete();
        EXPECT_EQ(DataBase::shared()._data.UnlockLevels, c.after);
        EXPECT_EQ(count("save_queued"), c.saved ? 1 : 0);
        w.finishSaves();
        EXPECT_EQ(count("file_saved"), c.saved ? 1 : 0);
    }
}

TEST_F(Level, EveryEnvironmentIsSpawnedAndALevelWithNoTasksLeftCompletesAtOnce) {
    open(0, false);
    References::Instance->currentLevel.EnvPrefabs = {
        {"environments/yard"}, {"environments/depot"}, {"environments/yard"}};
    auto* lm = w.rt().findObjectOfType<LevelManager>();
    lm->SpawnEnvironment();
    w.step();
    EXPECT_EQ(References::Env->name(), "Yard");
    EXPECT_TRUE(w.rt().find("Depot"));
    References::Instance->currentLevel.TaskAmount = 0;
    lm->TaskComplete();
    EXPECT_TRUE(References::levelend);
    EXPECT_EQ(References::Instance->currentLevel.TaskAmount, 0);
}

TEST_F(Level, ACutSceneTakesTheViewUntilItHandsBackAndPlayStarts) {
    DataBase::shared()._data.TutorialFinished = true;  // the level's own tour stays off: this rig is the one
    open(0, false);
    engine::SceneObject* rig = w.rt().createObject("CutScene");
    engine::SceneObject* camObj = w.rt().createObject("CutCam", &rig->transform());
    camObj->setTag("CutSceneCamera");
    auto* cutCam = camObj->addComponent<engine::Camera>();
    auto* cut = rig->addComponent<CutSceneCamera>();
    EXPECT_FALSE(rig->activeSelf());  // it waits to be activated
    auto* mainCam = w.rt().findWithTag("MainCamera")->getComponent<engine::Camera>();
    rig->setActive(true);
    w.step();
    EXPECT_FALSE(mainCam->enabled());
    EXPECT_TRUE(cutCam->enabled());
    cut->ShiftCamera();
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_FALSE(cutCam->enabled());
    EXPECT_TRUE(References::levelstart);
    EXPECT_TRUE(shown("HUD"));
}

// The view goes to the vehicle when the instruction step ends (or a cut-scene hands back): the engine
// starts then, once, and its running loop follows three seconds later.
TEST_F(Level, TheEngineStartsWhenTheViewGoesToTheVehicle) {
    open(0, false);
    ASSERT_TRUE(References::Player);
    auto* engineSound = References::Player->getComponentInChildren<JeepSoundSystem>();
    ASSERT_TRUE(engineSound);
    EXPECT_FALSE(engineSound->started());
    // Play begins within these 5.1 seconds and the engine with it. The loop is still off here and
    // on after another 3.1, which brackets the three-second gap between start and loop.
    w.run(5.1);
    EXPECT_TRUE(engineSound->started());
    EXPECT_FALSE(engineSound->running());
    w.run(3.1);
    EXPECT_TRUE(engineSound->running());
    ASSERT_TRUE(engineSound->EngineSource);
    EXPECT_TRUE(engineSound->EngineSource->isPlaying());
    // A cut-scene handing back later finds the engine running and leaves it so.
    engine::SceneObject* rig = w.rt().createObject("CutScene");
    auto* cut = rig->addComponent<CutSceneCamera>();
    rig->setActive(true);
    w.step();
    // Handing back starts play a second time. The engine must not go through its start again,
    // since running() would then be false for three seconds.
    cut->ShiftCamera();
    w.step();
    EXPECT_TRUE(engineSound->running());
    EXPECT_TRUE(engineSound->started());
}

// The quarry haul: blast charges beside the road and the bays show on the HUD radar; a charge the truck
// runs into blows once, fails the level two seconds later and is gone after eight.
TEST_F(Level, TheQuarryChargesShowOnTheRadarAndOneHitLosesTheLevel) {
    open(10);
    auto* radar = w.rt().system<engine::Radar>();
    ASSERT_TRUE(radar);
    EXPECT_EQ(radar->markers().size(), 7u);  // three bays, four charges
    w.step();
    engine::SceneObject* dial = w.rt().find("GameManager/HUD/Radar");
    ASSERT_TRUE(dial);
    auto* display = dial->getComponent<engine::RadarDisplay>();
    ASSERT_TRUE(display);
    engine::SceneObject* bay = References::CurrentLevelData->findChild("StoneBay1");
    ASSERT_TRUE(bay);
    engine::Vec2 at;
    // The position is written to `at` in the dial's own units, with y pointing ahead of the
    // vehicle, and the call returns false when the bay has no icon.
    ASSERT_TRUE(display->iconPosition(*bay, at));
    EXPECT_GT(at.y, 10.0f) << "the first bay lies ahead of the truck";
    EXPECT_NEAR(at.x, 0.0f, 5.0f);
    EXPECT_TRUE(w.rt().find("GameManager/HUD/Radar/Face")->activeSelf());

    engine::SceneObject* charge = References::CurrentLevelData->findChild("BlastCharge1");
    ASSERT_TRUE(charge);
    auto* cs = References::Player->getComponent<CollisionSystem>();
    ASSERT_TRUE(cs);
    engine::Collision hit;
    hit.collider = charge->getComponent<engine::BoxCollider>();
    cs->onCollisionEnter(hit);  // the chassis and a wheel arch in the same step
    cs->onCollisionEnter(hit);
    EXPECT_TRUE(charge->findChild("Explosion"));
    // The failure is checked at 1.5 and at 2.2 seconds after the hit, on either side of the
    // two-second delay.
    w.run(1.5);
    EXPECT_FALSE(shown("LevelFail"));
    w.run(0.7);
    EXPECT_TRUE(shown("LevelFail"));
    EXPECT_EQ(count("level_failed"), 1);
    // This brings the time since the hit to 8.2 seconds, just past the eight after which the
    // charge is removed. Its marker has to go with it, so 7 markers become 6.
    w.run(6.0);
    EXPECT_FALSE(References::CurrentLevelData->findChild("BlastCharge1"));
    EXPECT_EQ(radar->markers().size(), 6u);
}

// The dozer's plot: the boulders on the spoil heap are held until the dozer comes by.
TEST_F(Level, TheSpoilHeapBouldersFallWhenTheDozerPasses) {
    open(7);
    engine::SceneObject* zone = References::CurrentLevelData->findChild("RockFall");
    ASSERT_TRUE(zone);
    auto* etc = zone->getComponent<EventTriggerController>();
    ASSERT_TRUE(etc && etc->Parent) << "the reference is set before creation runs";
    ASSERT_EQ(etc->items().size(), 4u);
    for (auto& rock : etc->items()) EXPECT_FALSE(rock->activeSelf());
    auto* dust = zone->findChild("Dust")->getComponent<engine::ParticleSystem>();
    EXPECT_FALSE(dust->isPlaying());
    auto* chassis = References::Player->getComponent<engine::BoxCollider>();
    ASSERT_TRUE(chassis);
    // The zone carries two separate components, one for the boulders and one for the dust, so each
    // handler is called in turn as a real entry would do.
    etc->onTriggerEnter(*chassis);
    zone->getComponent<EventTriggerParticalSystem>()->onTriggerEnter(*chassis);
    for (auto& rock : etc->items()) EXPECT_TRUE(rock->activeSelf());
    EXPECT_TRUE(dust->isPlaying());
    w.run(2.0);
    // Being active is not enough: a boulder has to drop below a height of 2 within two seconds, so
    // one left hanging on the heap fails here.
    for (auto& rock : etc->items()) EXPECT_LT(rock->transform().position().y, 2.0f) << rock->name();
}

// The first level tours a first-time player: the view flies along the gates during the instruction and
// hands over as play starts, and the on-screen button to press next lights up at the start and after
// each gate. Through the last gate the tour is finished for good: the next start of the level has none.
TEST_F(Level, AFirstTimePlayerIsToldTheWayThroughTheFirstLevelOnce) {
    ASSERT_FALSE(DataBase::shared()._data.TutorialFinished);  // a fresh record
    auto lit = [&](const char* button) {
        // Found through the hidden controls too: lit is the highlight's own switch.
        engine::Transform* h = w.rt()
                                   .find("GameplayCanvas")
                                   ->transform()
                                   .find("DrivingControls/" + std::string(button) + "/Highlight");
        return h && h->object().activeSelf();
    };
    auto mainView = [&] { return w.rt().findWithTag("MainCamera")->getComponent<engine::Camera>(); };
    auto through = [&](const char* hint) {
        engine::SceneObject* t = w.rt().find("Level00/Tutorial/" + std::string(hint));
        ASSERT_TRUE(t && References::Player);
        engine::Transform& car = References::Player->transform();
        car.setPositionAndRotation(t->transform().position(), car.rotation());
        w.run(0.2);
    };
    open(0, false);
    w.run(0.2);
    engine::SceneObject* tour = w.rt().find("Level00/Tutorial/CutScene/Camera");
    ASSERT_TRUE(tour && tour->activeInHierarchy());
    EXPECT_TRUE(tour->getComponent<engine::Camera>()->enabled());
    EXPECT_FALSE(mainView()->enabled());
    EXPECT_TRUE(lit("Pedals/Gas"));
    w.run(4.9);
    EXPECT_TRUE(shown("HUD"));
    EXPECT_TRUE(References::levelstart);
    EXPECT_TRUE(mainView()->enabled());
    EXPECT_FALSE(tour->getComponent<engine::Camera>()->enabled());
    EXPECT_EQ(count("menu_shown"), 3) << "the instruction twice as it opens, the HUD once";
    through("Gate1Hint");
    EXPECT_TRUE(lit("Arrows/Right"));
    EXPECT_FALSE(lit("Pedals/Gas"));
    through("Gate2Hint");
    EXPECT_TRUE(lit("Arrows/Left"));
    EXPECT_FALSE(lit("Arrows/Right"));
    EXPECT_FALSE(DataBase::shared()._data.TutorialFinished);
    through("Gate3Hint");
    EXPECT_FALSE(lit("Arrows/Left"));
    EXPECT_TRUE(DataBase::shared()._data.TutorialFinished);
    auto text = engine::readFile(DataBase::shared().path());
    ASSERT_TRUE(text);
    EXPECT_TRUE(json::parse(*text)["_Data"]["TutorialFinished"].get<bool>());

    open(0, false);
    w.step();
    tour = w.rt().find("Level00/Tutorial/CutScene/Camera");
    EXPECT_FALSE(tour && tour->activeInHierarchy());
    EXPECT_TRUE(mainView()->enabled());
    w.run(0.5);
    EXPECT_FALSE(lit("Pedals/Gas"));
}

// The result popup shows the top bar with the balance from before the level, and counts the reward up
// on it, in steps of ten, to at most nine past the new balance.
TEST_F(Level, TheResultPopupCountsTheRewardUpOnTheTopBar) {
    DataBase::shared()._data.TutorialFinished = true;
    open(0);
    const int before = coins();
    run()->LevelComplete();
    ASSERT_TRUE(w.stepUntil([&] { return shown("LevelComplete"); }, 10));
    EXPECT_TRUE(shown("TopBar"));
    auto onBar = [&] {
        return std::stoi(w.rt().find("GameManager/TopBar/Coins")->getComponent<engine::Text>()->text);
    };
    EXPECT_EQ(onBar(), before);
    w.run(3.0);
    EXPECT_GT(coins(), before);
    EXPECT_GE(onBar(), coins());
    EXPECT_LE(onBar(), coins() + 9);
}

// The menus play their own music; a level's music plays in the level and stops when the player goes
// home from it, or on from the level list into the next level.
TEST_F(Level, TheMenusPlayTheirMusicAndALevelsMusicStopsAtThem) {
    auto music = [] {
        SoundsManager* s = SoundsManager::Instance();
        engine::AudioSource* src = s ? s->MainMusicSource.get() : nullptr;
        return src && src->isPlaying() ? src->clip.name : std::string("none");
    };
    UserPrefs::isTutorialFinished = true;
    ASSERT_TRUE(w.rt().loadScene(2));
    ASSERT_TRUE(w.stepUntil([&] { return shown("MainMenu"); }, 10));
    EXPECT_EQ(music(), "music_menu");
    open(0);
    EXPECT_EQ(music(), "music_gameplay");
    ASSERT_TRUE(w.click("GameManager/HUD/PauseButton"));
    ASSERT_TRUE(w.stepUntil([&] { return shown("Pause"); }, 2));
    ASSERT_TRUE(w.click("GameManager/Pause/Card/Home"));
    ASSERT_TRUE(w.stepUntil([&] { return shown("MainMenu"); }, 20));
    EXPECT_EQ(music(), "music_menu");
    ASSERT_TRUE(w.click("GameManager/MainMenu/Play"));
    EXPECT_TRUE(shown("LevelSelection"));
    EXPECT_EQ(music(), "music_menu");
}

}  // namespace

namespace {

using Box = std::array<engine::Vec3, 4>;

// The layout rectangles of the active objects under `root` (itself included) that `pick` takes, by name.
template <class Pick>
std::vector<std::pair<std::string, Box>> rectsUnder(engine::SceneObject* root, Pick pick) {
    std::vector<std::pair<std::string, Box>> out;
    // An explicit stack replaces recursion. An inactive object is skipped before its children are
    // pushed, so its whole branch is left out. The corners are copied as they stand, so call this
    // after the layout has run for the current screen size.
    std::vector<engine::SceneObject*> todo{root};
    while (!todo.empty()) {
        engine::SceneObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        auto* r = o->getComponent<engine::LayoutRect>();
        if (r && pick(o)) out.emplace_back(o->name(), r->worldCorners());
        for (int i = 0; i < static_cast<int>(o->transform().childCount()); ++i)
            todo.push_back(o->childObject(i));
    }
    return out;
}

// The HUD (menu canvas) and the on-screen driving controls (gameplay canvas) share the screen: no HUD
// widget may cover a pedal or an arrow at any window shape from 4:3 to 21:9.
TEST_F(Level, TheHudAndTheDrivingControlsNeverCoverEachOther) {
    open(0);
    auto* render = w.rt().system<engine::RenderSystem>();
    ASSERT_TRUE(render);
    // The sizes are 4:3, 16:9, 20:9 and 21:9. The step after each change lets the layout follow
    // the new size before any corner is read.
    for (auto [sw, sh] : {std::pair{1024, 768}, {1280, 720}, {2400, 1080}, {2520, 1080}}) {
        SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
        render->setScreenSize(sw, sh);
        w.step();
        engine::SceneObject* hudRoot = w.rt().find("GameManager/HUD");
        auto hud = rectsUnder(hudRoot, [&](engine::SceneObject* o) {
            // Only direct children of the HUD count as widgets. The full-screen root is left out,
            // as it would overlap everything.
            return o->transform().parent() == &hudRoot->transform();
        });
        engine::SceneObject* controls = w.rt().find("GameplayCanvas/DrivingControls");
        ASSERT_TRUE(controls);
        auto pads = rectsUnder(controls, [](engine::SceneObject* o) {
            return o->getComponent<engine::HoldButton>() != nullptr;
        });
        ASSERT_GE(pads.size(), 4u);  // gas, brake, left, right
        ASSERT_GE(hud.size(), 5u);
        for (auto& [hn, h] : hud)
            for (auto& [pn, p] : pads) {
                // Corner 0 holds the smallest x and y, corner 2 the largest. Two boxes are apart
                // if one ends before the other begins on either axis; touching edges pass, so x
                // ranges 0..100 and 100..200 are apart.
                bool apart = h[2].x <= p[0].x || p[2].x <= h[0].x || h[2].y <= p[0].y || p[2].y <= h[0].y;
                EXPECT_TRUE(apart) << "HUD " << hn << " covers " << pn;
            }
    }
}

// The arm panel inside the driving controls: with every handle and both easy buttons showing, none of
// them sits under a HUD widget or a pedal, from 4:3 to 21:9, so a press always reaches the handle.
TEST_F(Level, TheArmPanelIsClearOfTheHudAndTheDrivingControls) {
    open(0);
    auto* render = w.rt().system<engine::RenderSystem>();
    ASSERT_TRUE(render);
    engine::SceneObject* arm = w.rt().find("GameplayCanvas/DrivingControls/MachineControls");
    ASSERT_TRUE(arm);
    // Everything shown after each step: the panel's own step hides pick and drop while no action zone
    // holds the forks, and this test is about where they sit when shown.
    auto showAll = [&] {
        arm->setActive(true);
        for (const char* part : {"Hard", "Easy", "Hard/Handle1", "Hard/Handle2", "Hard/Handle3", "Easy/Pick",
                                 "Easy/Drop", "Handle4"})
            arm->findChild(part)->setActive(true);
    };
    for (auto [sw, sh] : {std::pair{1024, 768}, {1280, 720}, {2400, 1080}, {2520, 1080}}) {
        SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
        render->setScreenSize(sw, sh);
        // Shown before the step so that the panel takes part in it, and again afterwards because
        // the step hides pick and drop. The layout is then run on its own, since another full step
        // would hide them once more.
        showAll();
        w.step();
        showAll();
        w.rt().system<engine::UiSystem>()->layout(w.rt());
        engine::SceneObject* hudRoot = w.rt().find("GameManager/HUD");
        auto hud = rectsUnder(hudRoot, [&](engine::SceneObject* o) {
            return o->transform().parent() == &hudRoot->transform();
        });
        // The arm panel sits inside the driving controls (it hides with them); its own buttons are not pads.
        auto pads = rectsUnder(w.rt().find("GameplayCanvas/DrivingControls"), [&](engine::SceneObject* o) {
            // Walks up the parents of each object, and one that reaches the arm panel is left out.
            // Otherwise the arm's own hold buttons would be compared with themselves and reported
            // as covering each other.
            for (engine::Transform* t = &o->transform(); t; t = t->parent())
                if (t == &arm->transform()) return false;
            return o->getComponent<engine::HoldButton>() != nullptr;
        });
        auto handles = rectsUnder(arm, [](engine::SceneObject* o) {
            return o->getComponent<engine::HoldButton>() != nullptr ||
                   o->getComponent<engine::Button>() != nullptr;
        });
        ASSERT_GE(handles.size(), 10u);  // three handles and the zoom, two buttons each; pick and drop
        // Each handle is compared with the HUD widgets and with the pads, using the same rule for
        // corners and touching edges as the test above.
        for (auto* others : {&hud, &pads})
            for (auto& [on, o] : *others)
                for (auto& [an, a] : handles) {
                    bool apart = o[2].x <= a[0].x || a[2].x <= o[0].x || o[2].y <= a[0].y || a[2].y <= o[0].y;
                    EXPECT_TRUE(apart) << on << " covers " << an;
                }
    }
}

}  // namespace

#include "flow/registration.hpp"

#include "engine/core/registration.hpp"
#include "flow/game_manager.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/level_manager.hpp"
#include "flow/loading.hpp"
#include "flow/references.hpp"
#include "flow/tutorial_manager.hpp"

void registerFlowComponents(engine::Registry& reg) {
    reg.enumeration<GameManager::GameMode>("GameManager.GameMode",
                                           {{"None", 0}, {"ChallangeMode", 1}, {"OpenWorld", 2}});
    reg.enumeration<Quality>("Quality", {{"Low", 0}, {"Med", 1}, {"High", 2}});
    reg.enumeration<GameControls>("GameControls", {{"Steering", 0}, {"Buttons", 1}, {"Gyro", 2}});
    reg.enumeration<DifficultyLevel>("DifficultyLevel", {{"Easy", 0}, {"Hard", 1}});
    reg.type<GameManager>("GameManager")
        .field("Data", &GameManager::Data)
        .field("_currentGameMode", &GameManager::_currentGameMode)
        .op("LoadLoadingScreen", &GameManager::LoadLoadingScreen)
        .op("SelectGameplayScene", static_cast<void (GameManager::*)()>(&GameManager::SelectGameplayScene))
        .op("SelectGameplayScene", static_cast<void (GameManager::*)(int)>(&GameManager::SelectGameplayScene))
        .op("SelectHomeScene", &GameManager::SelectHomeScene)
        .op("LoadVehicalSelectionMenu", &GameManager::LoadVehicalSelectionMenu)
        .op("SetGameMode", &GameManager::SetGameMode)
        .op("GameQuality", &GameManager::GameQuality);
    reg.type<SceneShift>("SceneShift").op("Skip", &SceneShift::Skip);
    reg.type<SceneSwitch_Zentrik>("SceneSwitch_Zentrik")
        .field("TimeDelay", &SceneSwitch_Zentrik::TimeDelay)
        .field("SceneName", &SceneSwitch_Zentrik::SceneName)
        .op("Switch", &SceneSwitch_Zentrik::Switch);
    reg.type<MainMenuScene>("MainMenuScene").field("MenuName", &MainMenuScene::MenuName);
    reg.type<Loading>("Loading")
        .field("fillbar", &Loading::fillbar)
        .field("Percentage", &Loading::Percentage)
        .field("loadingImages", &Loading::loadingImages);
    registerLevelRunComponents(reg);
}

void registerLevelRunComponents(engine::Registry& reg) {
    reg.record<Levels>("Levels")
        .field("Number", &Levels::Number)
        .field("EnvPrefabs", &Levels::EnvPrefabs)
        .field("GamePlayInstruction", &Levels::GamePlayInstruction)
        .field("LevelPrefabPath", &Levels::LevelPrefabPath)
        .field("VehicalPrefabs", &Levels::VehicalPrefabs)
        .field("TruckLoadNumber", &Levels::TruckLoadNumber)
        .field("TaskAmount", &Levels::TaskAmount)
        .field("TotalTask", &Levels::TotalTask)
        .field("levelTime", &Levels::levelTime);
    reg.type<References>("References")
        .field("_UIController", &References::_UIController)
        .field("TutorialUI", &References::TutorialUI)
        .field("IndecatorUI", &References::IndecatorUI)
        .field("ActionKeysController", &References::ActionKeysController)
        .field("currentLevel", &References::currentLevel)
        .op("ShowInstraction", &References::ShowInstraction)
        .op("TaskComplete", &References::TaskComplete)
        .op("ClearEveryThing", &References::ClearEveryThing)
        .op("Pause", &References::Pause);
    reg.type<LevelManager>("LevelManager")
        .field("ChallangeMode", &LevelManager::ChallangeMode)
        .field("OpenWorld", &LevelManager::OpenWorld)
        .field("FollowPlayer", &LevelManager::FollowPlayer)
        .op("ShowInstraction", &LevelManager::ShowInstraction)
        .op("SpawnEnvironment", &LevelManager::SpawnEnvironment)
        .op("SpawnLevelData", &LevelManager::SpawnLevelData)
        .op("SpawnPlayer", &LevelManager::SpawnPlayer)
        .op("TaskComplete", &LevelManager::TaskComplete)
        .op("CheckLevelComplete", &LevelManager::CheckLevelComplete)
        .op("RestartLevel", &LevelManager::RestartLevel);
    using G = GamePlayManag;
    reg.type<GamePlayManag>("GamePlayManag")
        .field("Data", &G::Data)
        .field("timmer", &G::timmer)
        .field("Task", &G::Task)
        .field("TotalRewardcoins", &G::TotalRewardcoins)
        .field("LevelCoin", &G::LevelCoin)
        .field("MissionTime", &G::MissionTime)
        .field("Reward", &G::Reward)
        .field("Bonus", &G::Bonus)
        .op("LevelStart", &G::LevelStart)
        .op("StartGameplay", &G::StartGameplay)
        .op("LevelComplete", &G::LevelComplete)
        .op("LevelFail", &G::LevelFail)
        .op("StopTheCar", &G::StopTheCar)
        .op("LevelCompleteDelay", &G::LevelCompleteDelay);
    reg.enumeration<Tutorial_button>("Tutorial_button", {{"pick", 0},
                                                         {"drop", 1},
                                                         {"handl1up", 2},
                                                         {"handl1down", 3},
                                                         {"handl2up", 4},
                                                         {"handl2down", 5},
                                                         {"handl3up", 6},
                                                         {"handl3down", 7},
                                                         {"leftTurn", 8},
                                                         {"rightTurn", 9},
                                                         {"Sterring", 10},
                                                         {"Race", 11},
                                                         {"Break", 12}});
    using T = TutorialManager;
    reg.type<TutorialManager>("TutorialManager")
        .field("LeftTurn", &T::LeftTurn)
        .field("RightTurn", &T::RightTurn)
        .field("Sterring", &T::Sterring)
        .field("Race", &T::Race)
        .field("_Break", &T::_Break)
        .field("pickUp", &T::pickUp)
        .field("DropDown", &T::DropDown)
        .field("Handle1_up", &T::Handle1_up)
        .field("Handle1_down", &T::Handle1_down)
        .field("Handle2_up", &T::Handle2_up)
        .field("Handle2_down", &T::Handle2_down)
        .field("Handle3_up", &T::Handle3_up)
        .field("Handle3_down", &T::Handle3_down)
        .field("_Button", &T::_Button)
        .op("LoadTutorialOrGame", &T::LoadTutorialOrGame)
        .op("DoneTutorial", &T::DoneTutorial);
    reg.type<TutorialTriggerEvent>("TutorialTriggerEvent")
        .field("Event", &TutorialTriggerEvent::Event)
        .field("_button", &TutorialTriggerEvent::_button)
        .field("doNotChangePosition", &TutorialTriggerEvent::doNotChangePosition)
        .op("PlayEvent", &TutorialTriggerEvent::PlayEvent)
        .op("CancontrolNow", &TutorialTriggerEvent::CancontrolNow);
    reg.type<Instruction>("Instruction")
        .field("InstuctionText", &Instruction::InstuctionText)
        .field("VehicalCamera", &Instruction::VehicalCamera)
        .field("CutScnCamera", &Instruction::CutScnCamera)
        .op("ShowInstruction", &Instruction::ShowInstruction)
        .op("ShowControlsAndHideInstructions", &Instruction::ShowControlsAndHideInstructions);
    reg.type<CutSceneCamera>("CutSceneCamera")
        .field("MovingSpeed", &CutSceneCamera::MovingSpeed)
        .field("Action", &CutSceneCamera::Action)
        .op("ShiftCamera", &CutSceneCamera::ShiftCamera)
        .op("PerformAction", &CutSceneCamera::PerformAction)
        .op("ShowNextInstruction", &CutSceneCamera::ShowNextInstruction);
}

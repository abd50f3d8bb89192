#include "flow/registration.hpp"

#include "engine/core/registration.hpp"
#include "flow/game_manager.hpp"
#include "flow/loading.hpp"
#include "flow/save_soak.hpp"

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
    reg.type<SaveSoak>("SaveSoak");
    reg.type<Loading>("Loading")
        .field("fillbar", &Loading::fillbar)
        .field("Percentage", &Loading::Percentage)
        .field("loadingImages", &Loading::loadingImages);
}

#include "flow/registration.hpp"

#include "engine/core/registration.hpp"
#include "flow/constants.hpp"
#include "flow/data_base.hpp"
#include "flow/game_context.hpp"
#include "flow/game_manager.hpp"
#include "flow/loading.hpp"
#include "flow/user_prefs.hpp"
#include "flow/variables.hpp"

void registerFlowComponents(engine::Registry& reg) {
    reg.enumeration<GameManager::GameMode>("GameManager.GameMode",
                                           {{"None", 0}, {"ChallangeMode", 1}, {"OpenWorld", 2}});
    reg.enumeration<Quality>("Quality", {{"Low", 0}, {"Med", 1}, {"High", 2}});
    reg.enumeration<GameControls>("GameControls", {{"Steering", 0}, {"Buttons", 1}, {"Gyro", 2}});
    reg.enumeration<DifficultyLevel>("DifficultyLevel", {{"Easy", 0}, {"Hard", 1}});

    reg.add<GameManager>("GameManager");
    reg.add<SceneShift>("SceneShift");
    reg.add<SceneSwitch_Zentrik>("SceneSwitch_Zentrik");
    reg.add<MainMenuScene>("MainMenuScene");
    reg.add<Loading>("Loading");

    reg.addResetHook(UserPrefs::resetStatics);
    reg.addResetHook(Variables::resetStatics);
    reg.addResetHook(Constants::resetStatics);
    reg.addResetHook([] { DataBase::shared().resetForTests(); });
    reg.addResetHook(GameManager::resetStatics);
    reg.addResetHook([] { GameContext::setRuntime(nullptr); });
}

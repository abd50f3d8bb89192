#include "ui/registration.hpp"

#include "engine/core/registration.hpp"
#include "ui/game_quality_settings.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/ui_manager.hpp"

void registerGameUiComponents(engine::Registry& reg) {
    reg.add<UIManager::AllMenus>("UIManager.AllMenus");
    reg.add<UIManager>("UIManager");
    reg.add<GameQualitySettings>("GameQualitySettings");

    reg.addResetHook(UIManager::resetStatics);
    reg.add<PopUpUI>("PopUpUI");
    reg.add<levelcompleteReward>("levelcompleteReward");
    reg.add<MainMenu>("MainMenu");
    reg.add<LevelSelectionMenu>("LevelSelectionMenu");
}

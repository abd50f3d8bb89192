/*
 * Adds the game's UI component types to the engine registry, each under a fixed text name. The
 * same call adds the reset hooks for classes with static state and the names of an enumeration's
 * values. The names are plain strings, separate from the C++ identifiers, so renaming a class does
 * not change its registered name.
 */
#include "ui/registration.hpp"

#include "engine/core/registration.hpp"
#include "ui/auto_rotate.hpp"
#include "ui/coins_counter.hpp"
#include "ui/game_quality_settings.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/mode_selection.hpp"
#include "ui/off_road_daily_reward.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/reward_wheel.hpp"
#include "ui/store_manager.hpp"
#include "ui/ui_manager.hpp"

void registerGameUiComponents(engine::Registry& reg) {
    // Nested types carry the outer class's name and a dot.
    reg.add<UIManager::AllMenus>("UIManager.AllMenus");
    reg.add<UIManager>("UIManager");
    reg.add<GameQualitySettings>("GameQualitySettings");

    // Registering a type does not cover its static members, so their reset is registered
    // separately.
    reg.addResetHook(UIManager::resetStatics);
    reg.add<PopUpUI>("PopUpUI");
    reg.add<levelcompleteReward>("levelcompleteReward");
    reg.add<MainMenu>("MainMenu");
    reg.add<LevelSelectionMenu>("LevelSelectionMenu");
    reg.add<ModeSelection>("ModeSelection");
    reg.add<StoreJson::DatumElement>("StoreJson.DatumElement");
    reg.add<StoreJson::Datum>("StoreJson.Datum");
    reg.add<StoreJson::Items>("StoreJson.Items");
    reg.add<StoreJson>("StoreJson");
    reg.add<StoreManager>("StoreManager");
    reg.add<CoinsCounter>("CoinsCounter");
    reg.addResetHook(CoinsCounter::resetStatics);
    reg.add<OffRoadDailyReward>("OffRoadDailyReward");
    reg.add<DailyRewardTimer>("DailyRewardTimer");
    // Pairs each name with its number, World with 0 and Self with 1; both must agree with
    // engine::Space.
    reg.enumeration<engine::Space>("Space", {{"World", 0}, {"Self", 1}});
    reg.add<AutoRotate::Vector3andSpace>("AutoRotate.Vector3andSpace");
    reg.add<AutoRotate>("AutoRotate");
    reg.add<RewardValue>("RewardValue");
    reg.add<RewardWheel>("RewardWheel");
}

/*
 * Enters the UI's components, their nested data types and one enumeration in the engine's registry
 * under string names. It also hands over two functions for the registry's reset, for classes that
 * keep static state. The strings are the registered identities, separate from the C++ names, so
 * changing one changes what a lookup by name finds.
 */
#include "ui/registration.hpp"

#include "engine/core/registration.hpp"
#include "ui/alljeepsforselection.hpp"
#include "ui/auto_rotate.hpp"
#include "ui/bindings_panel.hpp"
#include "ui/coins_counter.hpp"
#include "ui/desktop_settings_panel.hpp"
#include "ui/game_quality_settings.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/menu_machine.hpp"
#include "ui/mode_selection.hpp"
#include "ui/off_road_daily_reward.hpp"
#include "ui/pad_prompt.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/reward_wheel.hpp"
#include "ui/setting.hpp"
#include "ui/showroom_model.hpp"
#include "ui/store_manager.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_text_type_writer.hpp"
#include "ui/ui_widgets.hpp"
#include "ui/uisteering_controller.hpp"
#include "ui/vehical_selection.hpp"
#include "ui/vehical_selection_manager.hpp"
#include "ui/vehical_skin_manager.hpp"

// A new UI component needs its header included above and an entry here. Nested types use a dotted
// name and are listed ahead of the class that encloses them.
void registerGameUiComponents(engine::Registry& reg) {
    reg.add<UIManager::AllMenus>("UIManager.AllMenus");
    reg.add<UIManager>("UIManager");
    reg.add<GameQualitySettings>("GameQualitySettings");

    // Passed as a function, not called here.
    reg.addResetHook(UIManager::resetStatics);
    reg.add<PopUpUI>("PopUpUI");
    // The lower-case start and unusual spellings below are part of the registered names, so
    // tidying them would break lookups that use the present form.
    reg.add<levelcompleteReward>("levelcompleteReward");
    reg.add<MainMenu>("MainMenu");
    reg.add<LevelSelectionMenu>("LevelSelectionMenu");
    reg.add<ModeSelection>("ModeSelection");
    reg.add<StoreJson::DatumElement>("StoreJson.DatumElement");
    reg.add<StoreManager::ItemLook>("StoreManager.ItemLook");
    reg.add<StoreJson::Datum>("StoreJson.Datum");
    reg.add<StoreJson::Items>("StoreJson.Items");
    reg.add<StoreJson>("StoreJson");
    reg.add<StoreManager>("StoreManager");
    reg.add<CoinsCounter>("CoinsCounter");
    reg.addResetHook(CoinsCounter::resetStatics);
    // The strip and its timer are registered separately because they are two components that find
    // each other on the same object.
    reg.add<OffRoadDailyReward>("OffRoadDailyReward");
    reg.add<DailyRewardTimer>("DailyRewardTimer");
    // Ties the text names to the numeric values 0 and 1, which have to agree with engine::Space.
    reg.enumeration<engine::Space>("Space", {{"World", 0}, {"Self", 1}});
    reg.add<AutoRotate::Vector3andSpace>("AutoRotate.Vector3andSpace");
    reg.add<AutoRotate>("AutoRotate");
    reg.add<RewardValue>("RewardValue");
    reg.add<RewardWheel>("RewardWheel");
    reg.add<VehicalSelection::Vehical>("VehicalSelection.Vehical");
    reg.add<VehicalSelection>("VehicalSelection");
    reg.add<VehicalSelectionManager>("VehicalSelectionManager");
    reg.add<VehicalSkinManager>("VehicalSkinManager");
    reg.add<alljeepsforselection>("alljeepsforselection");
    reg.add<ShowroomModel>("ShowroomModel");
    reg.add<MenuMachine>("MenuMachine");
    reg.add<Setting>("Setting");
    reg.add<qualityandcontrolset>("qualityandcontrolset");
    reg.add<UIController>("UIController");
    reg.add<DesktopSettingsPanel>("DesktopSettingsPanel");
    reg.add<PadPrompt>("PadPrompt");
    reg.add<BindingsPanel>("BindingsPanel");
    reg.add<UITextTypeWriter>("UITextTypeWriter");
    reg.add<ImageFader>("ImageFader");
    reg.add<OnClickEvents>("OnClickEvents");
    reg.add<OnLifecycleEvents>("OnLifecycleEvents");
    reg.add<UisteeringController>("UisteeringController");
    reg.add<Parallax>("Parallax");
    reg.add<TargetOverUi>("TargetOverUi");
}

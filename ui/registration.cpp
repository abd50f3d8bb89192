#include "ui/registration.hpp"

#include "engine/core/registration.hpp"
#include "ui/game_quality_settings.hpp"
#include "ui/ui_manager.hpp"

void registerGameUiComponents(engine::Registry& reg) {
    reg.record<UIManager::AllMenus>("UIManager.AllMenus")
        .field("name", &UIManager::AllMenus::name)
        .field("menu", &UIManager::AllMenus::menu);
    using U = UIManager;
    reg.type<UIManager>("UIManager")
        .field("allMenus", &U::allMenus)
        .field("subMenus", &U::subMenus)
        .field("specialMenus", &U::specialMenus)
        .field("PreviousMenu", &U::PreviousMenu)
        .field("Back_Button", &U::Back_Button)
        .field("StoreButton", &U::StoreButton)
        .field("TopBar", &U::TopBar)
        .field("selectionMenuCars", &U::selectionMenuCars)
        .field("fuleFill", &U::fuleFill)
        .field("QuickInstructions", &U::QuickInstructions)
        .field("MasterVol", &U::MasterVol)
        .field("smokeEffectMenuName", &U::smokeEffectMenuName)
        .field("MissionDetail", &U::MissionDetail)
        .field("MissionPad", &U::MissionPad)
        .field("MissionCheckButton", &U::MissionCheckButton)
        .field("MissionCompleteBut", &U::MissionCompleteBut)
        .field("MissionTimmer", &U::MissionTimmer)
        .field("Tasks", &U::Tasks)
        .field("Petrol", &U::Petrol)
        .field("CamName", &U::CamName)
        .field("CoinEffect", &U::CoinEffect)
        .field("OpenWorldMissionFail", &U::OpenWorldMissionFail)
        .field("OpenWorldMissionComplete", &U::OpenWorldMissionComplete)
        .field("TaskCompletePopup", &U::TaskCompletePopup)
        .field("Data", &U::Data)
        .field("FadeIn", &U::FadeIn)
        .field("NoticePanel", &U::NoticePanel)
        .op("SwitchMenu", &U::SwitchMenu)
        .op("ReloadCurrentMenu", &U::ReloadCurrentMenu)
        .op("BackButton", &U::BackButton)
        .op("SubMenu", &U::SubMenu)
        .op("SpecialMenus", &U::SpecialMenus)
        .op("ShowBackButton", &U::ShowBackButton)
        .op("setTopBar", &U::setTopBar)
        .op("ActiveUI", &U::ActiveUI)
        .op("PlayTapSound", &U::PlayTapSound)
        .op("PlaySmoke", &U::PlaySmoke)
        .op("OpenPrivacyPolicy", &U::OpenPrivacyPolicy)
        .op("OpenRateUs", &U::OpenRateUs)
        .op("MoreGames", &U::MoreGames)
        .op("ExitApplication", &U::ExitApplication)
        .op("BackKey", &U::BackKey)
        .op("ShowNotice", &U::ShowNotice)
        .op("ShowControls", &U::ShowControls)
        .op("AddTrailler", &U::AddTrailler)
        .op("Fade_In", &U::Fade_In);
    reg.type<GameQualitySettings>("GameQualitySettings")
        .op("LowqualitySetting", &GameQualitySettings::LowqualitySetting)
        .op("MedqualitySetting", &GameQualitySettings::MedqualitySetting)
        .op("HigqualitySetting", &GameQualitySettings::HigqualitySetting);
}

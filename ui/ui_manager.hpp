#pragma once
// The one owner of which screen is visible: exclusive menus, popups over them and overlays, the back
// target, the top bar, the back and store buttons, and the buttons that leave the game. It also carries
// the in-level HUD widgets.
#include <string>
#include <vector>

#include "engine/audio/audio_refs.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "flow/data_base.hpp"

class UIManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<UIManager>& b);
    struct AllMenus {
        static void describe(engine::RecordBuilder<AllMenus>& b);
        std::string name;
        engine::Ref<engine::SceneObject> menu;
    };

    std::vector<AllMenus> allMenus;
    std::vector<AllMenus> subMenus;
    std::vector<AllMenus> specialMenus;
    static inline engine::Ref<UIManager> instance;
    std::string PreviousMenu = "MainMenu";
    engine::Ref<engine::SceneObject> Back_Button;
    engine::Ref<engine::SceneObject> StoreButton;
    AllMenus currentsubMenu;
    engine::Ref<engine::SceneObject> TopBar;
    engine::Ref<engine::SceneObject> selectionMenuCars;
    engine::Ref<engine::Image> fuleFill;
    std::vector<engine::Ref<engine::SceneObject>> QuickInstructions;
    engine::AudioMixerRef MasterVol;
    std::vector<std::string> smokeEffectMenuName;
    engine::Ref<engine::SceneObject> MissionDetail;
    engine::Ref<engine::SceneObject> MissionPad;
    engine::Ref<engine::SceneObject> MissionCheckButton;
    engine::Ref<engine::SceneObject> MissionCompleteBut;
    engine::Ref<engine::Text> MissionTimmer;
    engine::Ref<engine::Text> Tasks;
    engine::Ref<engine::Text> Petrol;
    engine::Ref<engine::Text> CamName;
    engine::Ref<engine::SceneObject> CoinEffect;
    engine::Ref<engine::SceneObject> OpenWorldMissionFail;
    engine::Ref<engine::SceneObject> OpenWorldMissionComplete;
    engine::Ref<engine::SceneObject> TaskCompletePopup;
    DataBase* Data = nullptr;
    engine::Ref<engine::SceneObject> FadeIn;

    void awake() override;

    void SwitchMenu(const std::string& menuToShow);
    void ReloadCurrentMenu();
    void BackButton();
    void SubMenu(const std::string& menuToShow);
    void SpecialMenus(const std::string& menuToShow);
    void ShowBackButton(bool show);
    void setTopBar(bool show);
    void ActiveUI();
    void PlayTapSound();
    void PlaySmoke();
    void OpenPrivacyPolicy();
    void OpenRateUs();
    void MoreGames();
    void ExitApplication();
    // Bound by screen buttons; they change nothing.
    void ShowControls(bool) {}
    void AddTrailler() {}
    void Fade_In() {}

    const AllMenus& currentMenu() const { return currentMenu_; }
    bool smokeHandled() const { return notfound; }
    static void resetStatics() { instance.reset(); }

  private:
    void HideAll();
    void HideAllSubMenus();
    void previousMenuList(const std::string& menu);
    void ShowStoreButto(const std::string& menu);
    void LoadFirstLevelOnTutorialDirect();
    engine::Routine EnableDustafterSmoke(engine::Ref<engine::SceneObject> panel);
    void openAddress(const std::string& url);

    AllMenus currentMenu_;
    float initFule = 0;
    bool notfound = false;
    int camValue = 0;
    float total = 0;
    int hr = 0, min = 0, sec = 0;
};

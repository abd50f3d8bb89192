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
#include "state/data_base.hpp"
#include "state/game_menus.hpp"

class OffroadCameraController;

class UIManager : public engine::Component, public GameMenus {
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
    engine::Ref<OffroadCameraController> OffroadCameraCont;
    // A short message over every screen (an address that could not be opened); a "Text" child shows it.
    engine::Ref<engine::SceneObject> NoticePanel;
    // On the main menu while nothing is saved (the data folder could not be locked or written): says
    // which folder, what is wrong and that progress will not be saved, in its "Text" child.
    engine::Ref<engine::SceneObject> SaveWarning;

    void awake() override;
    void update() override;

    // By value: callers pass fields this call rewrites (BackButton passes PreviousMenu).
    void SwitchMenu(std::string menuToShow) override;
    void ReloadCurrentMenu();
    void BackButton();
    void SubMenu(const std::string& menuToShow) override;
    void SpecialMenus(const std::string& menuToShow);
    void ShowBackButton(bool show);
    void setTopBar(bool show) override;
    void ActiveUI();
    void PlayTapSound();
    void PlaySmoke();
    void OpenPrivacyPolicy();
    void OpenRateUs();
    void MoreGames();
    void ExitApplication();
    // The device back key (Escape): closes the topmost open popup or overlay through its "Close"
    // button; with none open, pauses a running level, resumes a paused one and leaves the mode screen
    // by its Back button; on the level list it returns to the main menu. True when it did something.
    bool BackKey();
    // True when the back key of this frame closed an overlay, so menus under it leave it alone.
    bool backKeyUsedThisFrame() const {
        return backKeyFrame_ == runtime().time().frameCount() && backKeyFrame_ != 0;
    }
    // Shows a message for a few seconds, longer for a long one.
    void ShowNotice(const std::string& message) override;
    // Bound by screen buttons; they change nothing.
    void ShowControls(bool) {}
    void AddTrailler() {}
    void Fade_In() {}

    // ---- the in-level HUD ----
    void ChangeCameButton();
    void ChangeCamera();
    void SetSound(float value);
    void SetMusic(float value);
    void TimerUpdate(const std::string& value) override;
    void TaskUpdate(const std::string& value) override;
    // The task counter box belongs to levels with tasks; free roam has none to count.
    void ShowTaskCounter(bool show) override;
    void PetrolUpdate(const std::string& value);
    void SetInitFule(float value) { initFule = value; }
    void setfule(float value);
    void LoadLastCheckPoint();
    void SlowDownInstruction();
    void PlayCoinEffect() override;
    void ShowMissionCompleteOrFail(bool complete);
    void ShowTaskCompletePopup() override;
    const std::string* taskCounterText() const override;
    void levelRewardStats(float coins, float time, float reward, float totalReward, float bonus) override;
    void levelRewardReady() override;
    bool payDoubleReward() override;
    void countCoins(int amount, bool up) override;
    void MissionAccept_Button(bool show);
    void MissionViewButton(bool show);
    void MissionCompleteButton(bool show);
    void MissionAcceptButtonPressed();
    void MissionCompleteButtonPressed();
    void MissionViewButtonPressed();

    const AllMenus& currentMenu() const { return currentMenu_; }
    bool smokeHandled() const { return notfound; }
    static void resetStatics() {
        instance.reset();
        GameMenus::setCurrent(nullptr, nullptr);
    }

  private:
    uint64_t backKeyFrame_ = 0;
    void HideAll();
    void HideAllSubMenus();
    // Sets the back target for `menu`, shown in place of `from`.
    void previousMenuList(const std::string& menu, const std::string& from);
    void ShowStoreButto(const std::string& menu);
    void LoadFirstLevelOnTutorialDirect();
    engine::Routine EnableDustafterSmoke(engine::Ref<engine::SceneObject> panel, std::string name);
    void openAddress(const std::string& url);
    engine::Routine TimmerPulsebehaviour();
    engine::Routine TaskCompleteEffect();
    // Calls a registered operation on the first active component of a type found by its registered name
    // (for parts that arrive later, such as checkpoints and open-world missions); false when none exists.
    bool callByTypeName(std::string_view type, std::string_view op);
    std::vector<engine::SceneObject*> searchRoots_, searchStack_;  // kept between searches
    engine::Routine hideNoticeLater(int shown, double seconds);

    int notices_ = 0;

    AllMenus currentMenu_;
    float initFule = 0;
    bool notfound = false;
    int camValue = 0;
    float total = 0;
    int hr = 0, min = 0, sec = 0;
};

#include "ui/ui_manager.hpp"

#include <algorithm>

#include "audio_env/sounds_manager.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/stores.hpp"
#include "engine/services/analytics.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "state/constants.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "ui/coins_counter.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/store_manager.hpp"

void UIManager::awake() {
    std::vector<engine::SceneObject*> tagged;
    runtime().findAllWithTag("GameManager", tagged);
    if (tagged.size() > 1) {
        runtime().destroy(&object());
        return;
    }
    runtime().dontDestroyOnLoad(&object());
    instance = this;
    // Room for a level's whole world in the lists callByTypeName searches with.
    searchRoots_.reserve(4096);
    searchStack_.reserve(4096);
    GameMenus::setCurrent(this, this);
    // The store's cards are built with the menus, not when the store first opens.
    if (auto* store = object().getComponentInChildren<StoreManager>(true)) store->prepare();
    currentMenu_ = AllMenus{};
    PreviousMenu = "MainMenu";
    ShowBackButton(false);
    setTopBar(false);
    if (SaveWarning) {
        auto* stores = runtime().system<engine::Stores>();
        const bool unsaved = stores && !stores->notSaving().empty();
        if (engine::SceneObject* t = SaveWarning->findChild("Text"); t && unsaved)
            if (auto* text = t->getComponent<engine::Text>()) text->text = stores->notSaving();
        SaveWarning->setActive(unsaved);
    }
    if (auto* s = runtime().system<engine::AppServices>()) {
        engine::Ref<UIManager> self = this;
        s->setOpenFailedHandler([self](const std::string& url) {
            if (self)
                self->ShowNotice("Could not open " + url +
                                 ": no web browser or desktop opener (xdg-open) is installed.");
        });
    }
}

void UIManager::update() {
    auto* in = runtime().system<engine::Input>();
    // Acts on the release of the key, and skips a frame in which BackKey has already closed
    // something, so that one press does not close two overlays.
    if (in && in->getKeyUp(engine::KeyCode::Escape) && !backKeyUsedThisFrame()) BackKey();
}

bool UIManager::BackKey() {
    // Topmost first: the overlay drawn last among the open ones that offer a close button.
    engine::SceneObject* top = nullptr;
    int topIndex = -1;
    auto consider = [&](const std::vector<AllMenus>& list) {
        for (const AllMenus& m : list) {
            if (!m.menu || !m.menu->activeInHierarchy()) continue;
            engine::SceneObject* close = m.menu->findChild("Close");
            if (!close || !close->activeInHierarchy() || !close->getComponent<engine::Button>()) continue;
            int index = m.menu->transform().siblingIndex();
            if (index > topIndex) {
                topIndex = index;
                top = close;
            }
        }
    };
    consider(subMenus);
    consider(specialMenus);
    // No overlay open: the screen itself. A running level pauses and its pause screen resumes; the mode
    // screen goes back to the screen that opened it. Each through the button a player would press.
    if (!top) {
        const char* button = currentMenu_.name == "HUD"             ? "HUD/PauseButton"
                             : currentMenu_.name == "Pause"         ? "Pause/Card/Resume"
                             : currentMenu_.name == "ModeSelection" ? "BackButton"
                                                                    : nullptr;
        engine::SceneObject* b = button ? object().findChild(button) : nullptr;
        if (b && b->activeInHierarchy() && b->getComponent<engine::Button>()) top = b;
    }
    if (top) {
        backKeyFrame_ = runtime().time().frameCount();
        top->getComponent<engine::Button>()->press();
        return true;
    }
    return false;
}

void UIManager::ShowNotice(const std::string& message) {
    runtime().log().info("Notice: " + message);
    if (!NoticePanel) return;
    if (engine::SceneObject* t = NoticePanel->findChild("Text"))
        if (auto* text = t->getComponent<engine::Text>()) text->text = message;
    NoticePanel->setActive(true);
    // Five seconds, or about as long as it takes to read it (some fifteen characters a second).
    const double seconds = std::clamp(static_cast<double>(message.size()) / 15.0, 5.0, 15.0);
    startRoutine(hideNoticeLater(++notices_, seconds));
}

engine::Routine UIManager::hideNoticeLater(int shown, double seconds) {
    co_await engine::realSeconds(seconds);
    if (shown == notices_ && NoticePanel) NoticePanel->setActive(false);  // a newer notice keeps it up
}

void UIManager::HideAll() {
    for (auto& m : allMenus)
        if (m.menu) m.menu->setActive(false);
}

void UIManager::HideAllSubMenus() {
    for (auto& m : subMenus)
        if (m.menu) m.menu->setActive(false);
}

void UIManager::previousMenuList(const std::string& menu, const std::string& from) {
    if (menu == "Setting" || menu == "LevelSelection")
        PreviousMenu = "MainMenu";
    else if (menu == "SelectionMenu")
        PreviousMenu = "LevelSelection";
    else if (menu == "ModeSelection" && from != "ModeSelection")
        // Back to the menu screen that opened the mode screen (the main menu's buttons, or the machine
        // selection); opened from anywhere else, such as a level's popups, back leads to the main menu.
        // Shown again from itself, it keeps its way back.
        PreviousMenu =
            from == "SelectionMenu" || from == "LevelSelection" || from == "Setting" ? from : "MainMenu";
}

// Names in neither group leave the button as it was, so a new menu that needs a definite state has
// to be added to one of them.
void UIManager::ShowStoreButto(const std::string& menu) {
    if (!StoreButton) return;
    if (menu == "MainMenu" || menu == "LevelSelection")
        StoreButton->setActive(true);
    else if (menu == "Setting" || menu == "ModeSelection" || menu == "SelectionMenu")
        StoreButton->setActive(false);
}

// Both parameters are taken by value because the routine outlives the call that started it;
// references could dangle after the first wait.
engine::Routine UIManager::EnableDustafterSmoke(engine::Ref<engine::SceneObject> panel, std::string name) {
    co_await engine::seconds(0.1);
    // Another menu shown during the delay wins: this one stays hidden.
    if (currentMenu_.name != name) co_return;
    if (panel) panel->setActive(true);
    if (TopBar) TopBar->setActive(true);
}

void UIManager::SwitchMenu(std::string menuToShow) {
    notfound = false;
    const std::string from = currentMenu_.name;
    currentMenu_.name = menuToShow;
    HideAll();
    const AllMenus* entry = nullptr;
    for (auto& m : allMenus)
        if (m.name == menuToShow) {
            entry = &m;
            break;
        }
    if (entry && entry->menu) {
        ShowStoreButto(menuToShow);
        if (selectionMenuCars) selectionMenuCars->setActive(false);
        engine::Ref<engine::SceneObject> panel = entry->menu;
        const std::string name = entry->name;
        for (const std::string& smoke : smokeEffectMenuName) {
            if (smoke != name) continue;
            if (auto* a = runtime().system<engine::Analytics>()) a->designEvent(menuToShow);
            if (name == "Pause" && References::Instance) References::Instance->Pause(true);
            setTopBar(false);
            startRoutine(EnableDustafterSmoke(panel, menuToShow));
            previousMenuList(menuToShow, from);
            notfound = true;
        }
        if (!notfound) {
            panel->setActive(true);
            previousMenuList(menuToShow, from);
        }
        if (runtime().trace().enabled()) runtime().trace().event("menu_shown", {{"name", menuToShow}});
    }
    // The top bar belongs to the menus: play has its own figures where it would lie (a resumed pause
    // screen left it over the timer and the task count).
    if (menuToShow == "HUD") setTopBar(false);
    // The garage sells for coins: its balance shows however the garage was reached (the level list, or
    // Next after a level, where the top bar was hidden).
    if (menuToShow == "SelectionMenu") setTopBar(true);
    // The level's reward (and a watched double reward) is counted on it over the result card.
    if (menuToShow == "LevelComplete") setTopBar(true);
    // The menu screens have their own music: whatever played in a level stops there.
    if (menuToShow == "MainMenu" || menuToShow == "LevelSelection" || menuToShow == "ModeSelection" ||
        menuToShow == "Setting" || menuToShow == "SelectionMenu")
        if (SoundsManager* s = SoundsManager::Instance()) s->PlayMenuBGSound();
    if (menuToShow == "ModeSelection") {
        setTopBar(false);
        if (!UserPrefs::isTutorialFinished) LoadFirstLevelOnTutorialDirect();
    }
    // The empty name hides every menu during play (a finished level, a camera flight): a back button there
    // would open a menu of another scene over the level. The result cards end a level with their own
    // choices (Next, Restart, Home); a back button beside them would lead to a menu of the menu scene.
    ShowBackButton(!(menuToShow.empty() || menuToShow == "HUD" || menuToShow == "Instruction" ||
                     menuToShow == "MainMenu" || menuToShow == "LevelComplete" || menuToShow == "LevelFail"));
}

void UIManager::ReloadCurrentMenu() { SwitchMenu(currentMenu_.name); }

void UIManager::BackButton() { SwitchMenu(PreviousMenu); }

// Popups exclude one another, so the others close first. An unknown name therefore closes them
// all, while currentsubMenu keeps the last one opened.
void UIManager::SubMenu(const std::string& menuToShow) {
    HideAllSubMenus();
    for (auto& m : subMenus) {
        if (m.name != menuToShow) continue;
        if (auto* a = runtime().system<engine::Analytics>()) a->designEvent(menuToShow);
        if (m.menu) m.menu->setActive(true);
        currentsubMenu = m;
        if (runtime().trace().enabled()) runtime().trace().event("submenu_shown", {{"name", menuToShow}});
        return;
    }
}

// Unlike SubMenu this hides nothing, so several special menus can be open at once; BackKey closes
// them one at a time from the top.
void UIManager::SpecialMenus(const std::string& menuToShow) {
    for (auto& m : specialMenus)
        if (m.name == menuToShow) {
            if (m.menu) m.menu->setActive(true);
            return;
        }
}

void UIManager::ShowBackButton(bool show) {
    if (Back_Button) Back_Button->setActive(show);
}

void UIManager::setTopBar(bool show) {
    if (TopBar) TopBar->setActive(show);
}

void UIManager::ActiveUI() {
    if (auto* c = getComponent<engine::Canvas>()) c->setEnabled(true);
}

void UIManager::PlayTapSound() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
}

void UIManager::PlaySmoke() {
    engine::SceneObject* cam = runtime().findWithTag("MainCamera");
    // The effect is found by position alone: it has to stay the first child of the camera tagged
    // "MainCamera".
    if (cam && cam->transform().childCount() > 0) cam->childObject(0)->setActive(true);
}

void UIManager::LoadFirstLevelOnTutorialDirect() {
    if (!GameManager::Instance) return;
    // Mode and level are set before the scene is selected, so both are in place for whatever that
    // call starts.
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    Variables::selectedLevel = 0;
    GameManager::Instance->SelectGameplayScene(0);
}

void UIManager::openAddress(const std::string& url) {
    if (auto* s = runtime().system<engine::AppServices>()) s->openURL(runtime(), url);
}

void UIManager::OpenPrivacyPolicy() { openAddress(Constants::privacyPolicyURL); }
void UIManager::OpenRateUs() { openAddress(Constants::rateUsURL); }
void UIManager::MoreGames() { openAddress(Constants::moreGamesURL); }

void UIManager::ExitApplication() {
    // Without the platform service the runtime is asked to quit directly, so the exit button works
    // either way.
    if (auto* s = runtime().system<engine::AppServices>())
        s->quit(runtime());
    else
        runtime().quit();
}

void UIManager::AllMenus::describe(engine::RecordBuilder<UIManager::AllMenus>& b) {
    GW_FIELD(b, name);
    GW_FIELD(b, menu);
}

void UIManager::describe(engine::TypeBuilder<UIManager>& b) {
    GW_FIELD(b, allMenus);
    GW_FIELD(b, subMenus);
    GW_FIELD(b, specialMenus);
    GW_FIELD(b, PreviousMenu);
    GW_FIELD(b, Back_Button);
    GW_FIELD(b, StoreButton);
    GW_FIELD(b, TopBar);
    GW_FIELD(b, selectionMenuCars);
    GW_FIELD(b, fuleFill);
    GW_FIELD(b, QuickInstructions);
    GW_FIELD(b, MasterVol);
    GW_FIELD(b, smokeEffectMenuName);
    GW_FIELD(b, MissionDetail);
    GW_FIELD(b, MissionPad);
    GW_FIELD(b, MissionCheckButton);
    GW_FIELD(b, MissionCompleteBut);
    GW_FIELD(b, MissionTimmer);
    GW_FIELD(b, Tasks);
    GW_FIELD(b, Petrol);
    GW_FIELD(b, CamName);
    GW_FIELD(b, CoinEffect);
    GW_FIELD(b, OpenWorldMissionFail);
    GW_FIELD(b, OpenWorldMissionComplete);
    GW_FIELD(b, TaskCompletePopup);
    GW_FIELD(b, Data);
    GW_FIELD(b, FadeIn);
    b.op("SwitchMenu", &UIManager::SwitchMenu);
    b.op("ReloadCurrentMenu", &UIManager::ReloadCurrentMenu);
    b.op("BackButton", &UIManager::BackButton);
    b.op("SubMenu", &UIManager::SubMenu);
    b.op("SpecialMenus", &UIManager::SpecialMenus);
    b.op("ShowBackButton", &UIManager::ShowBackButton);
    b.op("setTopBar", &UIManager::setTopBar);
    b.op("ActiveUI", &UIManager::ActiveUI);
    b.op("PlayTapSound", &UIManager::PlayTapSound);
    b.op("PlaySmoke", &UIManager::PlaySmoke);
    b.op("OpenPrivacyPolicy", &UIManager::OpenPrivacyPolicy);
    b.op("OpenRateUs", &UIManager::OpenRateUs);
    b.op("MoreGames", &UIManager::MoreGames);
    b.op("ExitApplication", &UIManager::ExitApplication);
    b.op("ShowControls", &UIManager::ShowControls);
    b.op("AddTrailler", &UIManager::AddTrailler);
    b.op("Fade_In", &UIManager::Fade_In);
    GW_FIELD(b, OffroadCameraCont);
    GW_FIELD(b, NoticePanel);
    GW_FIELD(b, SaveWarning);
    b.op("BackKey", &UIManager::BackKey);
    b.op("ShowNotice", &UIManager::ShowNotice);
    b.op("ChangeCameButton", &UIManager::ChangeCameButton);
    b.op("ChangeCamera", &UIManager::ChangeCamera);
    b.op("SetSound", &UIManager::SetSound);
    b.op("SetMusic", &UIManager::SetMusic);
    b.op("TimerUpdate", &UIManager::TimerUpdate);
    b.op("TaskUpdate", &UIManager::TaskUpdate);
    b.op("ShowTaskCounter", &UIManager::ShowTaskCounter);
    b.op("PetrolUpdate", &UIManager::PetrolUpdate);
    b.op("SetInitFule", &UIManager::SetInitFule);
    b.op("setfule", &UIManager::setfule);
    b.op("LoadLastCheckPoint", &UIManager::LoadLastCheckPoint);
    b.op("SlowDownInstruction", &UIManager::SlowDownInstruction);
    b.op("PlayCoinEffect", &UIManager::PlayCoinEffect);
    b.op("ShowMissionCompleteOrFail", &UIManager::ShowMissionCompleteOrFail);
    b.op("ShowTaskCompletePopup", &UIManager::ShowTaskCompletePopup);
    b.op("MissionAccept_Button", &UIManager::MissionAccept_Button);
    b.op("MissionViewButton", &UIManager::MissionViewButton);
    b.op("MissionCompleteButton", &UIManager::MissionCompleteButton);
    b.op("MissionAcceptButtonPressed", &UIManager::MissionAcceptButtonPressed);
    b.op("MissionCompleteButtonPressed", &UIManager::MissionCompleteButtonPressed);
    b.op("MissionViewButtonPressed", &UIManager::MissionViewButtonPressed);
}

const std::string* UIManager::taskCounterText() const { return Tasks ? &Tasks->text : nullptr; }

void UIManager::levelRewardStats(float coins, float time, float reward, float totalReward, float bonus) {
    if (auto* r = runtime().findObjectOfType<levelcompleteReward>())
        r->Stats(coins, time, reward, totalReward, bonus, 1);
}

void UIManager::levelRewardReady() {
    if (auto* r = runtime().findObjectOfType<levelcompleteReward>()) r->NotMultiplayed = false;
}

bool UIManager::payDoubleReward() {
    levelcompleteReward* r = runtime().findObjectOfType<levelcompleteReward>();
    if (r) r->payDoubleReward();
    return r != nullptr;
}

void UIManager::countCoins(int amount, bool up) {
    if (CoinsCounter* counter = runtime().findObjectOfType<CoinsCounter>()) counter->UpdateCoins(amount, up);
}

/*
 * Keeps one controller alive across scenes and moves the game between menu, garage and gameplay.
 * The controller's scene changes go through beginLoad, which mutes if asked, shows the loading
 * menu and starts the asynchronous load. Content errors take a longer path: the handler set in
 * awake() stores the line, update() picks it up, and backToMainMenu() either shows it at once or
 * leaves a notice that update() shows when the menu scene is active. The small components at the
 * end load the early scenes and open a menu on arrival.
 */
#include "flow/game_manager.hpp"

#include <utility>

#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/services/analytics.hpp"
#include "flow/flow_hooks.hpp"
#include "flow/player_levels.hpp"
#include "state/game_menus.hpp"
#include "state/user_prefs.hpp"

namespace {
// Build indices handed to loadSceneAsync; kMenuScene is also compared with the active scene's
// index, so these must follow any change in the scene order.
constexpr int kMenuScene = 2;
constexpr int kGarageScene = 3;
constexpr int kGameplayScene = 4;
}  // namespace

const char* GameManager::modeName(GameMode m) {
    switch (m) {
        case GameMode::None:
            return "None";
        case GameMode::ChallangeMode:
            return "ChallangeMode";
        case GameMode::OpenWorld:
            return "OpenWorld";
    }
    return "None";
}

void GameManager::awake() {
    std::vector<engine::SceneObject*> tagged;
    runtime().findAllWithTag("GameManager", tagged);
    if (tagged.size() > 1) {
        // A scene holding a controller was loaded again: the first one stays in charge.
        duplicate_ = true;
        runtime().destroy(&object());
        return;
    }
    // A duplicate has returned by now, so it never replaces Instance or the first controller's
    // error handler.
    Instance = this;
    runtime().dontDestroyOnLoad(&object());
    // Noted here, acted on in the next update: the failed call is still running when this is told.
    engine::Ref<GameManager> self(this);
    runtime().setContentErrorHandler([self](const engine::AssetError& e) {
        // The first error waiting is kept, and later ones are dropped until update() has taken it.
        if (self && self->failedLine_.empty()) self->failedLine_ = e.str();
    });
    if (Data) {
        Data->LoadDataFromFile();
        GameQuality(Data->_data.quality);
    }
}

void GameManager::start() {
    if (duplicate_) return;
    UserPrefs::Load();
    if (!UserPrefs::firstTimeGameLaunch) UserPrefs::Save();
    const FlowServices& sounds = FlowServices::get();
    if (!UserPrefs::isSound) FlowServices::call(sounds.MuteSound);
    if (!UserPrefs::isMusic) FlowServices::call(sounds.MuteMusic);
}

void GameManager::onDestroy() {
    // A duplicate must leave the handler alone, since it belongs to the controller that stays.
    if (!duplicate_) runtime().setContentErrorHandler({});
}

void GameManager::update() {
    // exchange empties failedLine_ before the call, so an error raised during it is stored afresh
    // and handled in a later update.
    if (!failedLine_.empty()) backToMainMenu(std::exchange(failedLine_, {}));
    if (!noticeOnArrival_.empty() && runtime().activeScene().buildIndex == kMenuScene) {
        homeForFailure_ = false;
        if (GameMenus* menus = GameMenus::current()) menus->ShowNotice(noticeOnArrival_);
        noticeOnArrival_.clear();
    }
}

// A failure in gameplay, scene 4, sets homeForFailure_ and loads scene 2. Another error on the way
// is ignored unless the load itself has failed: then the main menu is opened in the current scene
// and the flag is cleared, so a menu scene that cannot load is not requested over and over.
void GameManager::backToMainMenu(const std::string& line) {
    const std::string notice = "Broken content: " + line;
    // On the way there already: the first line is the one shown.
    if (homeForFailure_ && !(operation && operation->failed())) return;
    // At the menu already, or the menu scene itself is what cannot load: the main menu where we are.
    if (runtime().activeScene().buildIndex == kMenuScene || homeForFailure_) {
        homeForFailure_ = false;
        noticeOnArrival_.clear();
        if (GameMenus* menus = GameMenus::current()) {
            menus->SwitchMenu("MainMenu");
            menus->ShowNotice(notice);
        }
        return;
    }
    homeForFailure_ = true;
    noticeOnArrival_ = notice;
    SelectHomeScene();
}

void GameManager::onApplicationFocus(bool focus) {
    runtime().log().info(std::string("OnApplicationFocus ") + (focus ? "True" : "False"));
}

void GameManager::onApplicationPause(bool pause) {
    runtime().log().info(std::string("OnApplicationPause ") + (pause ? "True" : "False"));
    if (Data) Data->SaveDataToJson();
}

void GameManager::onApplicationQuit() {
    if (Data) Data->SaveDataToJson();
}

engine::Routine GameManager::loadScene(int buildIndex) {
    // Kept in a member because backToMainMenu asks it later whether the load failed.
    operation = runtime().loadSceneAsync(buildIndex);
    co_await engine::seconds(0.5);
}

void GameManager::beginLoad(int buildIndex, bool muteFirst) {
    if (muteFirst && UserPrefs::isSound) FlowServices::call(FlowServices::get().MuteSound);
    if (GameMenus* menus = GameMenus::current()) menus->SwitchMenu("Loading");
    startRoutine(loadScene(buildIndex));
}

void GameManager::LoadLoadingScreen() { beginLoad(kGameplayScene, true); }
void GameManager::SelectGameplayScene() { LoadLoadingScreen(); }
// The index is not used: both overloads load the same scene.
void GameManager::SelectGameplayScene(int) { LoadLoadingScreen(); }
// Leaving the level for the menus or the garage leaves a level of the player's own behind: what is
// played from there is the catalogue's.
void GameManager::SelectHomeScene() {
    PlayerLevels::clearChoice();
    beginLoad(kMenuScene, true);
}
void GameManager::LoadVehicalSelectionMenu() {
    PlayerLevels::clearChoice();
    beginLoad(kGarageScene, false);
}

void GameManager::GameQuality(Quality value) {
    std::vector<QualityLevels*> all;
    runtime().findObjectsOfType(all);
    // Reaches just the parts found at this moment, so GamePlayManag::start calls it again for the
    // gameplay scene.
    for (QualityLevels* g : all) g->applyQuality(value);
}

void SceneShift::Skip() { runtime().loadSceneAsync(1); }

void SceneSwitch_Zentrik::start() {
    if (auto* a = runtime().system<engine::Analytics>()) a->initialize(runtime());
    // Vehicles drive with on-screen controls; the input layer holds that global setting.
    if (auto* in = runtime().system<engine::Input>())
        in->vehicleSettings().controllerType = engine::ControllerType::Mobile;
    invoke("Switch", TimeDelay);
}

void SceneSwitch_Zentrik::Switch() { runtime().loadScene(SceneName); }

void MainMenuScene::start() {
    runtime().time().setTimeScale(1);
    if (GameMenus* menus = GameMenus::current()) menus->SwitchMenu(MenuName);
}

void GameManager::describe(engine::TypeBuilder<GameManager>& b) {
    GW_FIELD(b, Data);
    GW_FIELD(b, _currentGameMode);
    b.op("LoadLoadingScreen", &GameManager::LoadLoadingScreen);
    // The cast picks one of the two overloads, whose address alone would be ambiguous; both are
    // registered under one name.
    b.op("SelectGameplayScene", static_cast<void (GameManager::*)()>(&GameManager::SelectGameplayScene));
    b.op("SelectGameplayScene", static_cast<void (GameManager::*)(int)>(&GameManager::SelectGameplayScene));
    b.op("SelectHomeScene", &GameManager::SelectHomeScene);
    b.op("LoadVehicalSelectionMenu", &GameManager::LoadVehicalSelectionMenu);
    b.op("SetGameMode", &GameManager::SetGameMode);
    b.op("GameQuality", &GameManager::GameQuality);
}

void SceneShift::describe(engine::TypeBuilder<SceneShift>& b) { b.op("Skip", &SceneShift::Skip); }

void SceneSwitch_Zentrik::describe(engine::TypeBuilder<SceneSwitch_Zentrik>& b) {
    GW_FIELD(b, TimeDelay).range(0, 3600);
    GW_FIELD(b, SceneName);
    // start() passes this same name to invoke, so the two must match.
    b.op("Switch", &SceneSwitch_Zentrik::Switch);
}

void MainMenuScene::describe(engine::TypeBuilder<MainMenuScene>& b) { GW_FIELD(b, MenuName); }

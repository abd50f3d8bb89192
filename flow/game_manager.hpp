#pragma once
// The application controller: created in the start-up scene, it survives every scene change, owns the
// settings record, loads the profile on its first frame, applies the graphics quality, remembers the game
// mode and moves between the menu, vehicle-selection and gameplay scenes behind the loading screen. Content
// that fails at run time (a template that cannot be built, a scene that cannot load) takes the player
// back to the main menu, which shows the file's line.
#include <memory>
#include <string>

#include "engine/core/runtime.hpp"
#include "state/data_base.hpp"

class GameManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<GameManager>& b);
    enum class GameMode : int { None = 0, ChallangeMode = 1, OpenWorld = 2 };

    static inline engine::Ref<GameManager> Instance;
    DataBase* Data = nullptr;
    GameMode _currentGameMode = GameMode::None;
    std::shared_ptr<engine::AsyncLoad> operation;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onApplicationFocus(bool focus) override;
    void onApplicationPause(bool pause) override;
    void onApplicationQuit() override;

    void LoadLoadingScreen();
    void SelectGameplayScene();
    void SelectGameplayScene(int index);
    void SelectHomeScene();
    void LoadVehicalSelectionMenu();
    void SetGameMode(GameMode mode) { _currentGameMode = mode; }
    void GameQuality(Quality value);

    static const char* modeName(GameMode m);
    static void resetStatics() { Instance.reset(); }

  private:
    void beginLoad(int buildIndex, bool muteFirst);
    engine::Routine loadScene(int buildIndex);
    // To the main menu with the line of content that failed: shown there at once, or once the menu
    // scene has loaded.
    void backToMainMenu(const std::string& line);
    bool duplicate_ = false;
    std::string failedLine_;  // the first content error since the last frame, not handled yet
    std::string noticeOnArrival_;
    bool homeForFailure_ = false;  // the menu scene is loading because content failed
};

// The intro scene's controller: on its first frame it starts loading the start-up scene.
class SceneShift : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SceneShift>& b);
    void start() override { Skip(); }
    void Skip();
};

// The start-up scene's switcher: starts analytics, puts vehicles on on-screen controls and, after its
// delay, loads the main menu scene by name.
class SceneSwitch_Zentrik : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SceneSwitch_Zentrik>& b);
    int TimeDelay = 1;
    std::string SceneName = "MenuScene";
    void start() override;
    void Switch();
};

// In a scene whose menus live on the persistent menu manager: opens its start menu on arrival.
class MainMenuScene : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MainMenuScene>& b);
    std::string MenuName = "MainMenu";
    void start() override;
};

#pragma once
// The main menu's mode buttons and the list of the fifteen challenge levels: selection, locks, stars,
// the scroll to the newest unlocked level and the way into the chosen level.
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/text.hpp"
#include "flow/game_manager.hpp"

class MainMenu : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MainMenu>& b);
    void awake() override;
    void onEnable() override;
    void OpenWorld();
    void ChallangeMode();
    void BeachMode();
    void DesertMode();
    void LoadLevel();

  private:
    void LoadLevelSelection();
};

class LevelSelectionMenu : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<LevelSelectionMenu>& b);
    engine::Ref<engine::LayoutRect> LevelPanel;
    std::vector<engine::Ref<engine::SceneObject>> ChallangeModeLevels;
    std::vector<std::string> instractionText;
    engine::Ref<engine::Text> InstractionArea;
    // The detail panel's picture: it shows the picture of the level picked, the one on its card.
    engine::Ref<engine::Image> DetailPicture;

    void start() override;
    void onEnable() override;
    void update() override;

    void OnLevelButtonPress(int LevelID);
    // An entry of the player's own levels, listed after the fifteen: a playable one is chosen to play,
    // a refused one shows why it was refused.
    void OnOwnLevelPress(int index);
    // The entries of the player's own levels ("Own0", "Own1" ... after Level14), built on the first
    // showing of the list from its last level's button.
    const std::vector<engine::Ref<engine::SceneObject>>& ownLevelEntries() const { return ownEntries_; }
    void OnTapToPlay();
    void LoadVehicalSelectionMenu();
    void BackButton();
    void OnButtonPress(const std::string& ID);
    // Bound to the list's press and drag: either cancels the automatic scroll.
    void OnDragStop();
    void LevelUnlockReward();
    void UpdateInstractionData();

  private:
    void ChooseMode();
    void UpdateLevelSelection();
    void UpdateLevelArray(int u, std::vector<engine::Ref<engine::SceneObject>>& levels);
    engine::Routine animateToSelectedLevel(int i);
    int unlockedLevel();
    void showOwnLevels();
    void markOwn(int index);

    float movingFactor = 0.2f;
    engine::Vec2 targetVector{0, 0};
    bool notScrolling = false;
    GameManager::GameMode _currentGameMode = GameManager::GameMode::None;
    bool isChallangeMOde = false;
    bool isOpenWorld = false;
    std::vector<engine::Ref<engine::SceneObject>> ownEntries_;
};

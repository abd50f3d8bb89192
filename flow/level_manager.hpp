#pragma once
// The level catalogue of the gameplay scene: picks the chosen level's record on creation, spawns its
// environment, level objects and vehicle when the instructions show, and counts its tasks down.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "flow/game_manager.hpp"
#include "state/levels.hpp"

struct VehicleChoice;

class LevelManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<LevelManager>& b);
    std::vector<Levels> ChallangeMode;
    std::vector<Levels> OpenWorld;
    engine::Ref<engine::SceneObject> FollowPlayer;

    void awake() override;

    void ShowInstraction();
    void SpawnEnvironment();
    void SpawnLevelData();
    void SpawnPlayer();
    void TaskComplete();
    void CheckLevelComplete();
    void RestartLevel();

    // One task off the count; false when the level is already over and nothing was counted.
    bool countTask();
    // The task_counted trace event with what the HUD counter shows.
    void traceTask();

    // Paints a spawned machine and scales its drive by the chosen model's ratings.
    static void applyChoice(engine::SceneObject& vehicle, const VehicleChoice& choice);

  private:
    GameManager::GameMode _currentGameMode = GameManager::GameMode::ChallangeMode;
    int currentInstruction = 0;
};

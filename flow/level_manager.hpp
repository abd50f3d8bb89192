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

    // Shows the instructions and spawns the level. When any of its content cannot be built, what was
    // spawned goes again and the level never starts (References::levelbroken); the runtime has
    // reported the file's line, and the scene flow takes the player back to the main menu with it.
    void ShowInstraction();
    void SpawnEnvironment() { spawnEnvironment(); }
    void SpawnLevelData() { spawnLevelData(); }
    void SpawnPlayer() { spawnPlayer(); }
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
    // Each false when a template it instantiates cannot be built.
    bool spawnEnvironment();
    bool spawnLevelData();
    bool spawnPlayer();
    // A template instantiated for the level, kept so a level that cannot be built takes it away again.
    engine::SceneObject* spawn(const engine::TemplatePath& t, const engine::Transform* at = nullptr);
    void dropBrokenLevel();

    GameManager::GameMode _currentGameMode = GameManager::GameMode::ChallangeMode;
    int currentInstruction = 0;
    std::vector<engine::Ref<engine::SceneObject>> spawned_;
};

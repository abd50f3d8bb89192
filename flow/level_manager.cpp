/*
 * Turns a level record into a running level and counts its tasks down to the end. Waking copies
 * the chosen record into References::currentLevel; ShowInstraction later reads that copy for the
 * instruction text and for the environment, level objects and vehicle, which it leaves in the
 * statics of References. During play each counted task lowers TaskAmount in the same copy, and at
 * zero GamePlayManag is told to complete the level. A References object must therefore exist when
 * this component wakes, or no record is picked.
 */
#include "flow/level_manager.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/player_levels.hpp"
#include "flow/references.hpp"
#include "flow/tutorial_manager.hpp"
#include "flow/vehicle_paint.hpp"
#include "state/constants.hpp"
#include "state/game_menus.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"

void LevelManager::awake() {
    currentInstruction = 0;
    _currentGameMode = GameManager::GameMode::ChallangeMode;
    if (GameManager::Instance && GameManager::Instance->_currentGameMode == GameManager::GameMode::OpenWorld)
        _currentGameMode = GameManager::GameMode::OpenWorld;
    // The open world plays its own catalogue; a challenge level its entry of the challenge list.
    const std::vector<Levels>& list =
        _currentGameMode == GameManager::GameMode::OpenWorld && !OpenWorld.empty() ? OpenWorld
                                                                                   : ChallangeMode;
    // Instance is set by References::awake, which may not have run yet when this component wakes,
    // so the scene is searched as a fallback.
    References* refs =
        References::Instance ? References::Instance.get() : runtime().findObjectOfType<References>();
    if (!refs) return;
    // A level of the player's own, chosen in the level list, plays in place of the catalogue's.
    if (const PlayerLevel* own = PlayerLevels::playing()) {
        // The mode becomes ChallangeMode even when GameManager says OpenWorld. This branch returns
        // before the check for an empty catalogue, so an own level needs no catalogue at all.
        _currentGameMode = GameManager::GameMode::ChallangeMode;
        refs->currentLevel = own->level;
        refs->currentLevel.TotalTask = refs->currentLevel.TaskAmount;
        return;
    }
    if (list.empty()) return;
    int index = Variables::selectedLevel;
    int last = static_cast<int>(list.size()) - 1;
    // A selection out of range goes to the nearest end: with 10 records, -1 plays record 0 and 12
    // plays record 9. The list is not empty here, so `last` is at least 0.
    if (index < 0 || index > last) {
        int clamped = index < 0 ? 0 : last;
        runtime().log().warning("selectedLevel " + std::to_string(index) +
                                " is outside the catalogue; level " + std::to_string(clamped) + " is played");
        index = clamped;
    }
    refs->currentLevel = list[static_cast<size_t>(index)];
    // currentLevel is a copy, so counting TaskAmount down leaves the catalogue as it was.
    // TotalTask keeps the starting count from which the done tasks are worked out.
    refs->currentLevel.TotalTask = refs->currentLevel.TaskAmount;
}

void LevelManager::ShowInstraction() {
    GameMenus* ui = GameMenus::current();
    if (ui) ui->SwitchMenu("Instruction");
    References* refs = References::Instance.get();
    if (refs && currentInstruction < static_cast<int>(refs->currentLevel.GamePlayInstruction.size())) {
        if (ui) ui->SwitchMenu("Instruction");
        if (auto* ins = runtime().findObjectOfType<Instruction>())
            if (ins->InstuctionText)
                ins->InstuctionText->setText(
                    refs->currentLevel.GamePlayInstruction[static_cast<size_t>(currentInstruction)]);
    }
    // Objects of an earlier showing are forgotten here, not destroyed, so a failure below takes
    // away just what this call spawned.
    spawned_.clear();
    // The chain stops at the first step that returns false, so nothing further is built for a
    // broken level. The vehicle comes last because it is placed at an object looked up by name,
    // which may have come with the two steps before.
    if (!spawnEnvironment() || !spawnLevelData() || !spawnPlayer()) dropBrokenLevel();
}

engine::SceneObject* LevelManager::spawn(const engine::TemplatePath& t, const engine::Transform* at) {
    engine::SceneObject* o =
        at ? runtime().instantiate(t.path, at->position(), at->rotation()) : runtime().instantiate(t.path);
    // Only objects that were built are recorded. Null goes back to the caller, which turns it into
    // its false result.
    if (o) spawned_.emplace_back(o);
    return o;
}

void LevelManager::dropBrokenLevel() {
    for (auto& o : spawned_)
        if (o) runtime().destroy(o.get());
    spawned_.clear();
    // The statics are cleared along with the objects, so other code that tests Player, Env or
    // CurrentLevelData sees that there is no level content.
    References::Player.reset();
    References::Env.reset();
    References::CurrentLevelData.reset();
    References::levelbroken = true;
}

bool LevelManager::spawnEnvironment() {
    if (!References::Instance) return true;
    for (const engine::TemplatePath& path : References::Instance->currentLevel.EnvPrefabs) {
        engine::SceneObject* o = spawn(path);
        if (!o) return false;
        // With several prefabs Env ends up holding the last one; the earlier ones are still held
        // in spawned_. A level without prefabs counts as built.
        References::Env = o;
    }
    return true;
}

bool LevelManager::spawnLevelData() {
    if (!References::Instance) return true;
    const auto& paths = References::Instance->currentLevel.LevelPrefabPath;
    // Nothing to spawn is a success, not a failure. With currentInstruction 0, one path gives 0 <
    // 0 and paths[0] is spawned, while two paths give 0 < 1 and the step is passed over.
    if (paths.empty() || currentInstruction < static_cast<int>(paths.size()) - 1) return true;
    engine::SceneObject* o = spawn(paths[static_cast<size_t>(currentInstruction)]);
    if (o) References::CurrentLevelData = o;
    return o != nullptr;
}

bool LevelManager::spawnPlayer() {
    References* refs = References::Instance.get();
    if (!refs) return true;
    const auto& paths = refs->currentLevel.VehicalPrefabs;
    // A level without a vehicle is valid: the driving controls go off and the level goes on.
    if (paths.empty()) {
        if (refs->_UIController) refs->_UIController->setActive(false);
        return true;
    }
    engine::SceneObject* point = runtime().find("PlayerPoint");
    // A scene without a "PlayerPoint" object spawns no vehicle and still returns true; only a
    // template that cannot be built breaks the level.
    if (point && currentInstruction >= static_cast<int>(paths.size()) - 1) {
        engine::Transform& t = point->transform();
        // The level's own machine always: it carries what the level's work needs (a push bar, a chute,
        // a load). The model chosen in the garage for this machine type paints it and sets its ratings.
        const VehicleChoice* choice =
            _currentGameMode == GameManager::GameMode::ChallangeMode && !PlayerLevels::playing()
                ? VehicleChoices::forLevel(Variables::selectedLevel)
                : nullptr;
        engine::SceneObject* o = spawn(paths[static_cast<size_t>(currentInstruction)], &t);
        if (!o) return false;
        References::Player = o;
        if (choice) applyChoice(*o, *choice);
    }
    if (References::Player)
        if (auto* vc = References::Player->getComponent<engine::VehicleController>()) vc->canControl = true;
    return true;
}

void LevelManager::applyChoice(engine::SceneObject& vehicle, const VehicleChoice& choice) {
    paintVehicleModel(vehicle, choice.body, choice.paint);
    // The first model of a list drives as its template does; each rating point above it adds half a
    // percent.
    auto factor = [](int rating, int first) {
        // A rating 20 points above the first gives 1 + 0.005 * 20 = 1.1, and 20 below gives 0.9.
        // The clamp is reached at 100 points either way.
        return std::clamp(1.0f + 0.005f * static_cast<float>(rating - first), 0.5f, 1.5f);
    };
    auto* vc = vehicle.getComponent<engine::VehicleController>();
    if (!vc) vc = vehicle.getComponentInChildren<engine::VehicleController>();
    if (!vc) return;
    // The factors multiply what the vehicle already has, so a second call on the same vehicle
    // would scale it again. spawnPlayer calls this once for each vehicle it spawns.
    vc->maxSpeed *= factor(choice.topSpeed, Constants::JeepTopSpeed[0]);
    vc->maxMotorTorque *= factor(choice.acceleration, Constants::JeepAcceleration[0]);
    vc->steerSpeed *= factor(choice.handling, Constants::JeepHandling[0]);
}

bool LevelManager::countTask() {
    if (References::levelfail || References::levelend || !References::Instance) return false;
    Levels& level = References::Instance->currentLevel;
    // TaskAmount never drops below zero here, and a call at zero still returns true. A level that
    // starts with 0 tasks thus completes on the first TaskComplete.
    if (level.TaskAmount > 0) level.TaskAmount -= 1;
    return true;
}

void LevelManager::traceTask() {
    if (!References::Instance || !runtime().trace().enabled()) return;
    const Levels& level = References::Instance->currentLevel;
    std::string text = References::Instance->taskText();
    // The text the HUD really shows wins over the computed one, so the trace reveals a counter
    // that was not updated.
    if (GameMenus* menus = GameMenus::current())
        if (const std::string* shown = menus->taskCounterText()) text = *shown;
    runtime().trace().event(
        "task_counted",
        {{"done", level.TotalTask - level.TaskAmount}, {"total", level.TotalTask}, {"text", text}});
}

void LevelManager::TaskComplete() {
    if (!countTask()) return;
    // The HUD counter follows every count, whoever made it (a cleared floor counts through here).
    if (GameMenus* menus = GameMenus::current(); menus && References::Instance)
        menus->TaskUpdate(References::Instance->taskText());
    // Must follow TaskUpdate, because traceTask reads the counter's text back from the menus.
    traceTask();
    CheckLevelComplete();
}

void LevelManager::CheckLevelComplete() {
    if (!References::Instance || References::Instance->currentLevel.TaskAmount > 0) return;
    if (auto* run = runtime().findObjectOfType<GamePlayManag>()) run->LevelComplete();
}

void LevelManager::RestartLevel() {
    // Only the references are let go; the objects themselves are not destroyed here.
    References::Player.reset();
    References::Env.reset();
    References::CurrentLevelData.reset();
}

void LevelManager::describe(engine::TypeBuilder<LevelManager>& b) {
    GW_FIELD(b, ChallangeMode);
    GW_FIELD(b, OpenWorld);
    GW_FIELD(b, FollowPlayer);
    b.op("ShowInstraction", &LevelManager::ShowInstraction);
    // The three spawn names lead to public wrappers that drop the bool result, so a failure
    // through them does not call dropBrokenLevel as ShowInstraction does.
    b.op("SpawnEnvironment", &LevelManager::SpawnEnvironment);
    b.op("SpawnLevelData", &LevelManager::SpawnLevelData);
    b.op("SpawnPlayer", &LevelManager::SpawnPlayer);
    b.op("TaskComplete", &LevelManager::TaskComplete);
    b.op("CheckLevelComplete", &LevelManager::CheckLevelComplete);
    b.op("RestartLevel", &LevelManager::RestartLevel);
}

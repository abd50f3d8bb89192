/*
 * Makes the flow components and their enumerations known to the engine's registry by name, and
 * hands it the functions that return static state to its starting values. The names are plain
 * strings, separate from the C++ identifiers, so renaming a class does not change the name it is
 * registered under.
 */
#include "flow/registration.hpp"

#include "engine/core/registration.hpp"
#include "flow/checkpoint_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/level_manager.hpp"
#include "flow/loading.hpp"
#include "flow/player_levels.hpp"
#include "flow/references.hpp"
#include "flow/save_soak.hpp"
#include "flow/tutorial_manager.hpp"

void registerFlowComponents(engine::Registry& reg) {
    reg.enumeration<GameManager::GameMode>("GameManager.GameMode",
                                           {{"None", 0}, {"ChallangeMode", 1}, {"OpenWorld", 2}});

    reg.add<GameManager>("GameManager");
    reg.add<SceneShift>("SceneShift");
    reg.add<SceneSwitch_Zentrik>("SceneSwitch_Zentrik");
    reg.add<MainMenuScene>("MainMenuScene");
    reg.add<Loading>("Loading");
    reg.add<SaveSoak>("SaveSoak");

    // Static members outlive the components of a scene, so they need a reset of their own.
    reg.addResetHook(GameManager::resetStatics);
    // The numbers must match the order of the table in TutorialManager::ActivateButton, which uses
    // the value as an index: "handl2down" is 5 and picks Handle2_down there. A new button needs an
    // entry in both places.
    reg.enumeration<Tutorial_button>("Tutorial_button", {{"pick", 0},
                                                         {"drop", 1},
                                                         {"handl1up", 2},
                                                         {"handl1down", 3},
                                                         {"handl2up", 4},
                                                         {"handl2down", 5},
                                                         {"handl3up", 6},
                                                         {"handl3down", 7},
                                                         {"leftTurn", 8},
                                                         {"rightTurn", 9},
                                                         {"Sterring", 10},
                                                         {"Race", 11},
                                                         {"Break", 12}});
    reg.add<References>("References");
    reg.add<LevelManager>("LevelManager");
    reg.add<GamePlayManag>("GamePlayManag");
    reg.add<TutorialManager>("TutorialManager");
    reg.add<TutorialTriggerEvent>("TutorialTriggerEvent");
    reg.add<Instruction>("Instruction");
    reg.add<CutSceneCamera>("CutSceneCamera");
    reg.addResetHook(References::resetStatics);
    // PlayerLevels is no component, just static state, so it has a reset hook and no add().
    reg.addResetHook(PlayerLevels::resetStatics);
    reg.add<CheckpointSystem::Pose>("CheckpointSystem.Pose");
    reg.add<CheckpointSystem>("CheckpointSystem");
    reg.add<SpawnPlayer>("SpawnPlayer");
}

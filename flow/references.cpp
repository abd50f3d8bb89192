/*
 * Gives the rest of the game one place to ask about the running level and to switch its on-screen
 * controls. Calls to show the instructions or count a task are passed to the scene's LevelManager,
 * which works on the currentLevel held here. The spawned objects and level flags are static, so
 * they are reached without an instance and stay set until something resets them.
 */
#include "flow/references.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"
#include "flow/level_manager.hpp"
#include "state/game_menus.hpp"
#include "state/tags.hpp"

void References::ShowInstraction() {
    if (_UIController) _UIController->setActive(false);
    if (auto* lm = runtime().findObjectOfType<LevelManager>()) lm->ShowInstraction();
}

std::string References::taskText() const {
    // With TotalTask 5 and TaskAmount 3 left this gives "2 / 5".
    return std::to_string(currentLevel.TotalTask - currentLevel.TaskAmount) + " / " +
           std::to_string(currentLevel.TotalTask);
}

void References::TaskComplete() {
    auto* lm = runtime().findObjectOfType<LevelManager>();
    // countTask refuses once the level has failed or ended, so a late task changes neither the
    // counter nor the outcome. The HUD is updated before the trace, which reads its text.
    if (!lm || !lm->countTask()) return;
    if (GameMenus* menus = GameMenus::current()) menus->TaskUpdate(taskText());
    lm->traceTask();
    lm->CheckLevelComplete();
}

engine::SceneObject* References::drivenVehicle(engine::Runtime& rt) {
    if (Player) return Player.get();
    if (engine::SceneObject* placed = rt.findWithTag(Tags::player)) return placed;
    // A placed machine tagged like a spawned one: the tag may sit on a collider's object, so the
    // machine is the object holding that collider's body.
    engine::SceneObject* tagged = rt.findWithTag("Player");
    if (!tagged) return nullptr;
    auto* body = tagged->getComponentInParent<engine::RigidBody>();
    // A tagged object with no body on itself or above it is taken as the machine itself.
    return body ? &body->object() : tagged;
}

void References::ClearEveryThing() {
    Player.reset();
    Env.reset();
    CurrentLevelData.reset();
}

void References::Pause(bool val) {
    if (val) {
        if (_UIController) _UIController->setActive(false);
        if (IndecatorUI) IndecatorUI->setActive(false);
        if (ActionKeysController) ActionKeysController->setActive(false);
        return;
    }
    // Without a spawned Player the driving controls stay off, as spawnPlayer leaves them for a
    // level that has no vehicle.
    if (_UIController && Player) _UIController->setActive(true);
    if (IndecatorUI) IndecatorUI->setActive(true);
    if (ActionKeysController) ActionKeysController->setActive(true);
}

void References::resetStatics() {
    Instance.reset();
    Player.reset();
    Env.reset();
    CurrentLevelData.reset();
    // All four flags go back together; a levelend or levelfail left set would make countTask
    // refuse every task of the next level.
    levelstart = levelfail = levelend = levelbroken = false;
}

void References::describe(engine::TypeBuilder<References>& b) {
    GW_FIELD(b, _UIController);
    GW_FIELD(b, TutorialUI);
    GW_FIELD(b, IndecatorUI);
    GW_FIELD(b, ActionKeysController);
    GW_FIELD(b, currentLevel);
    b.op("ShowInstraction", &References::ShowInstraction);
    b.op("TaskComplete", &References::TaskComplete);
    b.op("ClearEveryThing", &References::ClearEveryThing);
    b.op("Pause", &References::Pause);
}

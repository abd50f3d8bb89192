/*
 * Leads the player from the instruction panel into driving and runs the level's tutorial.
 * TutorialManager has the level spawned and then switches on its waiting triggers and camera rigs;
 * triggers halt the vehicle and fire events that can light up or clear button hints. Control
 * passes to the player through Instruction::ShowControlsAndHideInstructions, reached either by the
 * panel's five-second wait or by a camera rig's ShiftCamera. Both ways may run in one level, so
 * the engine start is guarded against repeats.
 */
#include "flow/tutorial_manager.hpp"

#include <vector>

#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "flow/flow_hooks.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "state/collider_tags.hpp"
#include "state/data_base.hpp"
#include "state/game_menus.hpp"
#include "state/user_prefs.hpp"

void TutorialManager::LoadTutorialOrGame() {
    runtime().log().info("Tutorial Aready done");
    DoneTutorial();
}

void TutorialManager::DoneTutorial() {
    runtime().log().info("Tutorial Skipped");
    UserPrefs::isTutorialFinished = true;
    UserPrefs::Save();
    // The level is spawned first, because startLevelTutorial searches the scene for triggers and
    // rigs that may have come with it.
    if (References::Instance) References::Instance->ShowInstraction();
    // This is a different flag from the one set above: UserPrefs::isTutorialFinished is set on
    // each pass through here, while _data.TutorialFinished waits for FinishTutorial. Until then
    // every level start shows the tutorial objects again.
    if (!DataBase::shared()._data.TutorialFinished) startLevelTutorial();
}

void TutorialManager::startLevelTutorial() {
    // The level's tutorial objects wait switched off, each or under a switched-off group.
    auto showWithParents = [](engine::SceneObject& o) {
        // The walk goes up to the root, since an object under a switched-off parent stays hidden
        // even when it is on itself.
        for (engine::SceneObject* p = &o; p; p = p->parentObject())
            if (!p->activeSelf()) p->setActive(true);
    };
    std::vector<TutorialTriggerEvent*> triggers;
    // The second argument asks for switched-off objects too; these are the ones being looked for.
    runtime().findObjectsOfType(triggers, true);
    for (TutorialTriggerEvent* t : triggers) showWithParents(t->object());
    std::vector<CutSceneCamera*> rigs;
    runtime().findObjectsOfType(rigs, true);
    for (CutSceneCamera* rig : rigs) {
        // A rig switches itself off when it wakes: shown once more, its first frame takes the view.
        showWithParents(rig->object());
        rig->object().setActive(true);
    }
}

void TutorialManager::HideButtons() {
    // Only the first child of each button is switched off, the one ActivateButton switches on; the
    // button itself stays. Unset buttons and those without children are passed over.
    for (engine::Ref<engine::SceneObject>* b :
         {&pickUp, &DropDown, &Handle1_up, &Handle1_down, &Handle2_up, &Handle2_down, &Handle3_up,
          &Handle3_down, &LeftTurn, &RightTurn, &Sterring, &Race, &_Break})
        if (*b && (*b)->transform().childCount() > 0) (*b)->childObject(0)->setActive(false);
}

void TutorialManager::FinishTutorial() {
    HideButtons();
    DataBase& db = DataBase::shared();
    // The hints are cleared on every call, but the flag is set and saved just the first time.
    if (db._data.TutorialFinished) return;
    db._data.TutorialFinished = true;
    db.SaveDataToJson();
}

void TutorialManager::ActivateButton(Tutorial_button _button) {
    // The order is that of Tutorial_button's values, so the enum value is the index: 0 is pickUp,
    // 8 is LeftTurn, 12 is _Break. Reordering either side alone would light the wrong button.
    engine::Ref<engine::SceneObject>* fields[] = {
        &pickUp,       &DropDown, &Handle1_up, &Handle1_down, &Handle2_up, &Handle2_down, &Handle3_up,
        &Handle3_down, &LeftTurn, &RightTurn,  &Sterring,     &Race,       &_Break};
    int i = static_cast<int>(_button);
    if (i < 0 || i > 12) {
        runtime().log().warning("_button " + std::to_string(i) + " is not a tutorial button");
        return;
    }
    engine::Ref<engine::SceneObject>& b = *fields[i];
    if (b && b->transform().childCount() > 0) b->childObject(0)->setActive(true);
}

namespace {
// The view has gone to the vehicle: its engine starts, once, however many hand-overs lead here.
void startVehicleEngine(engine::Runtime& rt) {
    EngineSound* engineSound = nullptr;
    // The spawned vehicle's own sound is preferred; the search through the scene serves vehicles
    // that were not spawned by the level.
    if (References::Player) engineSound = References::Player->getComponentInChildren<EngineSound>();
    if (!engineSound) engineSound = rt.findObjectOfType<EngineSound>();
    if (engineSound && !engineSound->started()) engineSound->Engine_Start();
}
}  // namespace

void TutorialTriggerEvent::awake() { TM = runtime().findObjectOfType<TutorialManager>(true); }

void TutorialTriggerEvent::onTriggerEnter(engine::Collider& other) {
    runtime().log().info(other.tag());
    if (!colliderTagged(other, "Player") && !colliderTagged(other, "mouth")) return;
    engine::SceneObject* vehicle = References::drivenVehicle(runtime());
    // The vehicle is set onto the trigger's own position and rotation and loses control for one
    // second, so the trigger's placement decides where it stands. With doNotChangePosition it
    // keeps its place and control and is only stopped by the zero velocity below.
    if (vehicle && !doNotChangePosition) {
        vehicle->transform().setPositionAndRotation(transform().position(), transform().rotation());
        if (auto* vc = vehicle->getComponent<engine::VehicleController>()) vc->canControl = false;
        invoke("CancontrolNow", 1);
    }
    if (vehicle)
        if (auto* body = vehicle->getComponent<engine::RigidBody>()) body->setVelocity({0, 0, 0});
    // The event fires even when no vehicle was found; the collider's tag alone decides.
    Event.invoke();
}

void TutorialTriggerEvent::CancontrolNow() {
    // The vehicle is looked up afresh, as it may have changed or gone during the second since the
    // trigger.
    if (engine::SceneObject* vehicle = References::drivenVehicle(runtime()))
        if (auto* vc = vehicle->getComponent<engine::VehicleController>()) vc->canControl = true;
}

void TutorialTriggerEvent::PlayEvent() {
    if (TM) TM->ActivateButton(_button);
}

void TutorialTriggerEvent::ClearButtons() {
    if (TM) TM->HideButtons();
}

void TutorialTriggerEvent::FinishTutorial() {
    if (TM) TM->FinishTutorial();
}

void Instruction::onEnable() { ShowInstruction(); }

void Instruction::ShowInstruction() {
    // Only one countdown may run: showing the panel again starts the five seconds anew instead of
    // leaving two waits that would each start the gameplay.
    stopAllRoutines();
    startRoutine(waitAndPlay());
}

engine::Routine Instruction::waitAndPlay() {
    co_await engine::seconds(5);
    ShowControlsAndHideInstructions();
    object().setActive(false);
}

void Instruction::ShowControlsAndHideInstructions() {
    if (GameMenus* menus = GameMenus::current()) {
        menus->SwitchMenu("");
        menus->SwitchMenu("HUD");
    }
    // The run is started before the checks below, so a level without References or a spawned
    // vehicle still begins; only the controls and engine are left out.
    if (auto* run = runtime().findObjectOfType<GamePlayManag>()) run->StartGameplay();
    References* refs = References::Instance.get();
    if (!refs) return;
    if (refs->ActionKeysController) refs->ActionKeysController->setActive(true);
    if (References::Player) {
        if (refs->_UIController) refs->_UIController->setActive(true);
        if (auto* vc = References::Player->getComponent<engine::VehicleController>()) vc->canControl = true;
        startVehicleEngine(runtime());
    }
}

void CutSceneCamera::awake() {
    // The cameras are looked up first: the rig's own camera can no longer be found once the rig is off.
    if (engine::SceneObject* m = runtime().findWithTag("MainCamera"))
        VehicalCamera = m->getComponent<engine::Camera>();
    if (engine::SceneObject* c = runtime().findWithTag("CutSceneCamera"))
        CutScnCamera = c->getComponent<engine::Camera>();
    LVManager = runtime().findObjectOfType<LevelManager>();
    // The rig stays off after waking until startLevelTutorial switches it on again, so a level
    // whose tutorial is finished keeps its normal camera.
    object().setActive(false);
}

void CutSceneCamera::start() {
    // Done here and not in awake, so the view changes only when the rig is really used.
    if (VehicalCamera) VehicalCamera->setEnabled(false);
    if (CutScnCamera) CutScnCamera->setEnabled(true);
}

void CutSceneCamera::ShiftCamera() {
    // Ends the instructions early when the cutscene is over before their wait. Where no
    // Instruction is found, the cameras are still handed over.
    if (auto* ins = runtime().findObjectOfType<Instruction>()) ins->ShowControlsAndHideInstructions();
    if (VehicalCamera) VehicalCamera->setEnabled(true);
    if (CutScnCamera) CutScnCamera->setEnabled(false);
    // The call above starts the engine only if it finds Instruction, References and a spawned
    // Player. This covers the other cases, and the started() test makes a second call harmless.
    startVehicleEngine(runtime());
}

void CutSceneCamera::PerformAction() { Action.invoke(); }

void TutorialManager::describe(engine::TypeBuilder<TutorialManager>& b) {
    GW_FIELD(b, LeftTurn);
    GW_FIELD(b, RightTurn);
    GW_FIELD(b, Sterring);
    GW_FIELD(b, Race);
    GW_FIELD(b, _Break);
    GW_FIELD(b, pickUp);
    GW_FIELD(b, DropDown);
    GW_FIELD(b, Handle1_up);
    GW_FIELD(b, Handle1_down);
    GW_FIELD(b, Handle2_up);
    GW_FIELD(b, Handle2_down);
    GW_FIELD(b, Handle3_up);
    GW_FIELD(b, Handle3_down);
    GW_FIELD(b, _Button);
    b.op("LoadTutorialOrGame", &TutorialManager::LoadTutorialOrGame);
    b.op("DoneTutorial", &TutorialManager::DoneTutorial);
    b.op("HideButtons", &TutorialManager::HideButtons);
    b.op("FinishTutorial", &TutorialManager::FinishTutorial);
}

void TutorialTriggerEvent::describe(engine::TypeBuilder<TutorialTriggerEvent>& b) {
    GW_FIELD(b, Event);
    GW_FIELD(b, _button);
    GW_FIELD(b, doNotChangePosition);
    b.op("PlayEvent", &TutorialTriggerEvent::PlayEvent);
    // onTriggerEnter calls this by name after its delay, so the string here and the one there must
    // stay the same or control would not come back.
    b.op("CancontrolNow", &TutorialTriggerEvent::CancontrolNow);
    b.op("ClearButtons", &TutorialTriggerEvent::ClearButtons);
    b.op("FinishTutorial", &TutorialTriggerEvent::FinishTutorial);
}

void Instruction::describe(engine::TypeBuilder<Instruction>& b) {
    GW_FIELD(b, InstuctionText);
    GW_FIELD(b, VehicalCamera);
    GW_FIELD(b, CutScnCamera);
    b.op("ShowInstruction", &Instruction::ShowInstruction);
    b.op("ShowControlsAndHideInstructions", &Instruction::ShowControlsAndHideInstructions);
}

void CutSceneCamera::describe(engine::TypeBuilder<CutSceneCamera>& b) {
    GW_FIELD(b, MovingSpeed);
    GW_FIELD(b, Action);
    b.op("ShiftCamera", &CutSceneCamera::ShiftCamera);
    b.op("PerformAction", &CutSceneCamera::PerformAction);
    b.op("ShowNextInstruction", &CutSceneCamera::ShowNextInstruction);
}

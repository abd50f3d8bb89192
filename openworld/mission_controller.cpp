#include "openworld/mission_controller.hpp"

#include "camera/offroad_camera_controller.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/registration.hpp"
#include "flow/references.hpp"
#include "openworld/mission_complete_drop_area.hpp"
#include "openworld/open_world_manager.hpp"
#include "state/collider_tags.hpp"
#include "ui/ui_manager.hpp"

OpenWorldManager* MissionController::manager() const {
    return runtime().findObjectOfType<OpenWorldManager>();
}

// This pad's trailer is built as the open world loads, one for each pad that hands it out, so starting
// a mission only hitches it.
void MissionController::awake() {
    const std::string& trailer = ThisMission.Trailer.path;
    if (!trailer.empty()) runtime().keepInstances(trailer, runtime().keptInstances(trailer) + 1);
}

void MissionController::start() {
    if (!ThisMission.EndPoint) {
        runtime().log().error(object().name() + ": mission " + std::to_string(ThisMission.MissionID) +
                              " has no EndPoint to deliver to");
        return;
    }
    if (auto* drop = ThisMission.EndPoint->getComponent<MissionCompleteDropArea>())
        drop->MissionID = ThisMission.MissionID;
    else
        runtime().log().error(object().name() + ": the EndPoint of mission " +
                              std::to_string(ThisMission.MissionID) + " has no MissionCompleteDropArea");
}

void MissionController::onTriggerEnter(engine::Collider& other) {
    if (!colliderTagged(other, "Player")) return;
    // A vehicle has several colliders: only the first one in makes the offer, so one turned down stays
    // turned down as the rest of the vehicle drives across.
    if (!inside_.enter()) return;
    OpenWorldManager* owm = manager();
    if (!owm || owm->isMissionStart) return;  // pads do not react while a mission runs
    // The offer first, then the panel: the panel writes its texts from the offer as it shows.
    owm->SelectedMission = ThisMission;
    owm->ActiveMissionController = this;
    if (UIManager* ui = UIManager::instance.get()) {
        ui->MissionViewButton(true);
        ui->MissionAccept_Button(true);
    }
}

void MissionController::onTriggerExit(engine::Collider& other) {
    if (!colliderTagged(other, "Player")) return;
    if (!inside_.leave()) return;  // still on the pad
    if (UIManager* ui = UIManager::instance.get()) {
        ui->MissionViewButton(false);
        ui->MissionAccept_Button(false);
    }
    PointA = false;
    PointB = false;
    OpenWorldManager* owm = manager();
    if (owm && !owm->isMissionStart && owm->ActiveMissionController.get() == this) {
        owm->SelectedMission = OpenWoldClass{};
        owm->ActiveMissionController.reset();
    }
}

void MissionController::MissionView() {
    if (CameStart) return;  // one flight at a time
    CameStart = true;
    if (!InGameControlls) InGameControlls = runtime().find("InGameControlls");
    // A scene without a panel of that name hides the level's own on-screen controls.
    if (!InGameControlls && References::Instance) InGameControlls = References::Instance->_UIController;
    if (InGameControlls) InGameControlls->setActive(false);
    engine::Camera* cam = engine::Camera::main(runtime());
    maincam = cam;
    if (cam)
        if (auto* rig = cam->getComponent<OffroadCameraController>()) rig->setEnabled(false);
    if (ThisMission.EndPoint) ThisMission.EndPoint->setActive(true);
    if (UIManager* ui = UIManager::instance.get()) {
        backWasShown_ = ui->Back_Button && ui->Back_Button->activeSelf();
        storeWasShown_ = ui->StoreButton && ui->StoreButton->activeSelf();
        ui->SwitchMenu("");
        // Nothing to press while the camera flies: the corner buttons would leave the level.
        ui->ShowBackButton(false);
        if (ui->StoreButton) ui->StoreButton->setActive(false);
    }
    // Hiding the offer panel lets the vehicle go; it is held until the flight ends.
    OpenWorldManager::freezeVehicle(runtime(), true);
    startRoutine(preview());
}

engine::Routine MissionController::preview() {
    co_await engine::seconds(0.5);
    engine::Tween* tween = maincam ? maincam->getComponent<engine::Tween>() : nullptr;
    const auto& points = ThisMission.CamPoints;
    if (points.size() < 2 || !points[0] || !points[1])
        runtime().log().error(object().name() + ": mission " + std::to_string(ThisMission.MissionID) +
                              " needs two CamPoints for its preview; the camera stays");
    else if (!tween)
        runtime().log().error(object().name() + ": the main camera has no Tween for the preview");
    else {
        tween->kind = engine::TweenKind::Move;
        tween->local = false;
        tween->fromCurrent = false;
        tween->movePosition = true;
        tween->moveRotation = true;
        tween->fromPosition = points[0]->position();
        tween->fromRotation = points[0]->eulerAngles();
        tween->toPosition = points[1]->position();
        tween->toRotation = points[1]->eulerAngles();
        tween->toTransform.reset();
        tween->setEnabled(true);
        tween->Restart();
    }
    co_await engine::seconds(5);
    co_await engine::seconds(1);
    endPreview();
}

void MissionController::endPreview() {
    if (!CameStart) return;
    CameStart = false;
    if (maincam) {
        if (auto* tween = maincam->getComponent<engine::Tween>()) tween->setEnabled(false);
        if (auto* rig = maincam->getComponent<OffroadCameraController>()) rig->setEnabled(true);
    }
    // A drop area the player is already delivering to stays where it is.
    OpenWorldManager* owm = manager();
    bool running = owm && owm->isMissionStart && owm->SelectedMission.MissionID == ThisMission.MissionID;
    if (ThisMission.EndPoint && !running) ThisMission.EndPoint->setActive(false);
    // Free again unless the offer, shown again with the HUD, holds it.
    OpenWorldManager::freezeVehicle(runtime(), false);
    if (UIManager* ui = UIManager::instance.get()) {
        ui->SwitchMenu("HUD");
        if (backWasShown_) ui->ShowBackButton(true);
        if (storeWasShown_ && ui->StoreButton) ui->StoreButton->setActive(true);
    }
    if (InGameControlls) InGameControlls->setActive(true);
}

// A pad that goes mid-flight (its mission ended) still gives the camera and the controls back. One that
// goes with the player on it (the level left or restarted) takes its offer off the HUD, which outlives the
// level: no trigger exit comes then.
void MissionController::onDestroy() {
    endPreview();
    if (inside_.count == 0) return;
    inside_.count = 0;
    if (UIManager* ui = UIManager::instance.get()) {
        ui->MissionViewButton(false);
        ui->MissionAccept_Button(false);
    }
}

void MissionController::describe(engine::TypeBuilder<MissionController>& b) {
    GW_FIELD(b, ThisMission);
    b.op("MissionView", &MissionController::MissionView);
}

#include "openworld/mission_complete_drop_area.hpp"

#include "engine/core/registration.hpp"
#include "openworld/mission_controller.hpp"
#include "openworld/open_world_manager.hpp"
#include "state/collider_tags.hpp"
#include "ui/ui_manager.hpp"

void MissionCompleteDropArea::awake() {
    // Hidden until its mission runs or is previewed.
    if (awoken_) return;
    awoken_ = true;
    object().setActive(false);
}

void MissionCompleteDropArea::onDisable() { inside_ = {}; }  // a hidden area sends no exits

void MissionCompleteDropArea::onTriggerEnter(engine::Collider& other) {
    if (!colliderTagged(other, "Player")) return;
    inside_.enter();  // each one in shows the claim again
    auto* owm = runtime().findObjectOfType<OpenWorldManager>();
    if (!owm || !owm->isMissionStart || !owm->ActiveMissionController) return;
    if (owm->ActiveMissionController->ThisMission.MissionID != MissionID) return;
    if (UIManager* ui = UIManager::instance.get()) ui->MissionCompleteButton(true);
}

void MissionCompleteDropArea::onTriggerExit(engine::Collider& other) {
    if (!colliderTagged(other, "Player")) return;
    if (!inside_.leave()) return;  // the claim stays while any part of the vehicle is in the area
    if (UIManager* ui = UIManager::instance.get()) ui->MissionCompleteButton(false);
}

void MissionCompleteDropArea::describe(engine::TypeBuilder<MissionCompleteDropArea>& b) {
    GW_FIELD(b, MissionID);
}

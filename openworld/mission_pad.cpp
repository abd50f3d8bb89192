/*
 * Fills the panel from the manager's SelectedMission each time it is enabled, so the offer must be
 * stored before the panel is shown, and ties the vehicle's freeze to the panel's visibility.
 */
#include "openworld/mission_pad.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "openworld/open_world_manager.hpp"

void MissionPad::onEnable() {
    // Comes before the manager lookup, so the vehicle is held even when there is no offer to
    // print.
    OpenWorldManager::freezeVehicle(runtime(), true);
    if (!OWM) OWM = runtime().findObjectOfType<OpenWorldManager>();
    if (!OWM) return;
    const OpenWoldClass& m = OWM->SelectedMission;
    if (Description)
        Description->setText(std::string("In this mission you have to deliver these ") +
                             missionTypeName(m.Type));
    if (AmountAndTime)
        AmountAndTime->setText("Time : " + engine::formatGeneral(m.MissionTime) +
                               "\nReward :" + std::to_string(m.CoinIncrement) + " Coins");
}

// Releases the vehicle whoever froze it; a caller that hides the panel but wants it held must
// freeze it again afterwards.
void MissionPad::onDisable() { OpenWorldManager::freezeVehicle(runtime(), false); }

void MissionPad::describe(engine::TypeBuilder<MissionPad>& b) {
    GW_FIELD(b, Description);
    GW_FIELD(b, AmountAndTime);
    GW_FIELD(b, des);
    GW_FIELD(b, amount);
}

#include "ui/vehical_selection_manager.hpp"

#include <string>

#include "engine/core/registration.hpp"
#include "state/variables.hpp"
#include "ui/clamp_index.hpp"

void VehicalSelectionManager::EnbaleSelectionScreen() {
    for (auto& v : Vehicals)
        if (v) v->setActive(false);
    currentVehical.reset();
    if (Vehicals.empty()) return;
    int at =
        clampIndex(runtime(), Variables::selectedLevel, static_cast<int>(Vehicals.size()), "selectedLevel");
    engine::Ref<engine::SceneObject>& shown = Vehicals[static_cast<size_t>(at)];
    if (!shown) {
        runtime().log().error("VehicalSelectionManager: showroom model " + std::to_string(at) +
                              " is missing");
        return;
    }
    shown->setActive(true);
    currentVehical = shown;
}

void VehicalSelectionManager::describe(engine::TypeBuilder<VehicalSelectionManager>& b) {
    GW_FIELD(b, Vehicals);
    GW_FIELD(b, currentVehical);
    b.op("EnbaleSelectionScreen", &VehicalSelectionManager::EnbaleSelectionScreen);
}

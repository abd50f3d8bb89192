/*
 * Keeps one stand active, picked by Variables::selectedLevel, and one model active on it.
 * EnbaleSelectionScreen comes first, since it sets currentVehical, the stand that ShowModel works
 * on; while that is null ShowModel changes nothing and returns 0.
 */
#include "ui/vehical_selection_manager.hpp"

#include <string>

#include <vector>

#include "engine/core/registration.hpp"
#include "state/variables.hpp"
#include "ui/clamp_index.hpp"
#include "ui/showroom_model.hpp"

void VehicalSelectionManager::EnbaleSelectionScreen() {
    for (auto& v : Vehicals)
        if (v) v->setActive(false);
    // Cleared ahead of the early exits, so a missing stand leaves this null and not on the
    // previous level's stand.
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

int VehicalSelectionManager::ShowModel(int index) {
    if (!currentVehical) return 0;
    std::vector<engine::SceneObject*> models;
    // Direct children only, in child order, so position k stands for entry k of the browsed list;
    // children without a ShowroomModel are left as they are.
    for (engine::Transform* c : currentVehical->transform().children())
        if (c->object().getComponent<ShowroomModel>()) models.push_back(&c->object());
    if (models.empty()) return 0;
    int at = clampIndex(runtime(), index, static_cast<int>(models.size()), "showroom model index");
    // Away first, so a model's own start never sees two machines on the stand.
    for (size_t k = 0; k < models.size(); ++k)
        if (static_cast<int>(k) != at) models[k]->setActive(false);
    models[static_cast<size_t>(at)]->setActive(true);
    return static_cast<int>(models.size());
}

void VehicalSelectionManager::describe(engine::TypeBuilder<VehicalSelectionManager>& b) {
    GW_FIELD(b, Vehicals);
    GW_FIELD(b, currentVehical);
    b.op("EnbaleSelectionScreen", &VehicalSelectionManager::EnbaleSelectionScreen);
}

#include "ui/menu_machine.hpp"

#include <vector>

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/effects.hpp"
#include "flow/vehicle_paint.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "ui/showroom_model.hpp"

namespace {

template <class T>
void disableAll(engine::SceneObject& root) {
    std::vector<T*> all;
    root.getComponentsInChildren(all, true);
    for (T* c : all) c->setEnabled(false);
}

}  // namespace

void MenuMachine::awake() {
    if (Prefabs.empty() || model_) return;
    // Variables::selectedLevel is the level last played (0 on a fresh start).
    level_ = Variables::selectedLevel;
    if (level_ < 0 || level_ >= static_cast<int>(Prefabs.size())) level_ = 0;
    engine::SceneObject* o =
        ShowroomModel::place(runtime(), Prefabs[static_cast<size_t>(level_)].path, transform());
    if (!o) return;
    model_ = engine::Ref<engine::SceneObject>(o);
    // A machine turning on a stand meets nothing and leaves no dust or tyre trails behind.
    disableAll<engine::Collider>(*o);
    disableAll<engine::TrailRenderer>(*o);
    disableAll<engine::ParticleSystem>(*o);
    if (const VehicleChoice* choice = VehicleChoices::forLevel(level_))
        paintVehicleModel(*o, choice->body, choice->paint);
}

void MenuMachine::describe(engine::TypeBuilder<MenuMachine>& b) { GW_FIELD(b, Prefabs).maxCount(64); }

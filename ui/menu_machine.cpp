#include "ui/menu_machine.hpp"

#include "engine/core/registration.hpp"
#include "flow/vehicle_paint.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "ui/showroom_model.hpp"

void MenuMachine::awake() {
    if (Prefabs.empty() || model_) return;
    // Variables::selectedLevel is the level last played (0 on a fresh start).
    level_ = Variables::selectedLevel;
    if (level_ < 0 || level_ >= static_cast<int>(Prefabs.size())) level_ = 0;
    engine::SceneObject* o =
        ShowroomModel::place(runtime(), Prefabs[static_cast<size_t>(level_)].path, transform());
    if (!o) return;
    model_ = engine::Ref<engine::SceneObject>(o);
    if (const VehicleChoice* choice = VehicleChoices::forLevel(level_))
        paintVehicleModel(*o, choice->body, choice->paint);
}

void MenuMachine::describe(engine::TypeBuilder<MenuMachine>& b) { GW_FIELD(b, Prefabs).maxCount(64); }

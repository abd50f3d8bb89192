#include "ui/menu_machine.hpp"

#include <vector>

#include "engine/core/registration.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/renderer.hpp"
#include "flow/vehicle_paint.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "ui/showroom_model.hpp"

namespace {

// Everything under `o` that does not draw it (its meshes and their renderers, dust and trails aside).
void collectWorkings(engine::SceneObject& o, std::vector<engine::Component*>& out) {
    for (const auto& c : o.components()) {
        engine::Component* k = c.get();
        const bool draws = dynamic_cast<engine::MeshFilter*>(k) ||
                           (dynamic_cast<engine::Renderer*>(k) && !dynamic_cast<engine::TrailRenderer*>(k) &&
                            !dynamic_cast<engine::ParticleSystem*>(k));
        if (!draws) out.push_back(k);
    }
    for (int i = 0; i < o.transform().childCount(); ++i) collectWorkings(*o.childObject(i), out);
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
    // A picture of the machine, not a machine: only what draws it stays. Its bodies, colliders, controls,
    // sounds, dust and trails go, so it meets nothing as the stand turns it and nothing that looks for
    // the working machine (a bucket, a controller) finds this one.
    std::vector<engine::Component*> workings;
    collectWorkings(*o, workings);
    for (engine::Component* c : workings) runtime().destroy(c);
    if (const VehicleChoice* choice = VehicleChoices::forLevel(level_))
        paintVehicleModel(*o, choice->body, choice->paint);
}

void MenuMachine::describe(engine::TypeBuilder<MenuMachine>& b) { GW_FIELD(b, Prefabs); }

#include "ui/showroom_model.hpp"

#include <vector>

#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"

void ShowroomModel::awake() {
    if (Prefab.empty() || model_) return;
    engine::SceneObject* o = runtime().instantiate(Prefab.path, &transform());
    if (!o) return;  // the runtime has reported the template's line
    model_ = engine::Ref<engine::SceneObject>(o);
    o->setTag("Untagged");  // not the player's machine
    std::vector<engine::RigidBody*> bodies;
    o->getComponentsInChildren(bodies, true);
    for (engine::RigidBody* b : bodies) b->setKinematic(true);
    std::vector<engine::VehicleController*> vcs;
    o->getComponentsInChildren(vcs, true);
    for (engine::VehicleController* v : vcs) v->setEnabled(false);
}

void ShowroomModel::describe(engine::TypeBuilder<ShowroomModel>& b) { GW_FIELD(b, Prefab); }

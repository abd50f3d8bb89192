/*
 * Puts a machine template under a parent as a still exhibit, by making its rigid bodies kinematic
 * and disabling its vehicle controllers.
 */
#include "ui/showroom_model.hpp"

#include <vector>

#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"

void ShowroomModel::awake() {
    // A stand without a template stays empty, and one that already has its model does not build a
    // second.
    if (Prefab.empty() || model_) return;
    if (engine::SceneObject* o = place(runtime(), Prefab.path, transform()))
        model_ = engine::Ref<engine::SceneObject>(o);
}

engine::SceneObject* ShowroomModel::place(engine::Runtime& rt, const std::string& prefab,
                                          engine::Transform& parent) {
    // The caller gets null when the template cannot be built, so the result needs a check before
    // use.
    engine::SceneObject* o = rt.instantiate(prefab, &parent);
    if (!o) return nullptr;  // the runtime has reported the template's line
    o->setTag("Untagged");   // not the player's machine
    std::vector<engine::RigidBody*> bodies;
    o->getComponentsInChildren(bodies, true);
    for (engine::RigidBody* b : bodies) b->setKinematic(true);
    std::vector<engine::VehicleController*> vcs;
    o->getComponentsInChildren(vcs, true);
    // Kinematic bodies alone would leave the controllers enabled, so those are switched off as
    // well.
    for (engine::VehicleController* v : vcs) v->setEnabled(false);
    return o;
}

void ShowroomModel::describe(engine::TypeBuilder<ShowroomModel>& b) { GW_FIELD(b, Prefab); }

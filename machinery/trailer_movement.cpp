#include "machinery/trailer_movement.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "flow/references.hpp"
#include "machinery/vehicle_action.hpp"

namespace {
// The first active component of a registered type, by its registered name.
engine::Component* firstOfType(engine::Runtime& rt, std::string_view type) {
    std::vector<engine::SceneObject*> todo;
    rt.rootObjects(todo);
    while (!todo.empty()) {
        engine::SceneObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (engine::Component* c = o->getComponent(type); c && c->isActiveAndEnabled()) return c;
        for (int i = 0; i < o->transform().childCount(); ++i) todo.push_back(o->childObject(i));
    }
    return nullptr;
}

// Runs a registered no-argument operation on the first active component of a type. The open-world manager
// is reached by name: the trailer also rides in challenge levels, which have none.
bool callFirst(engine::Runtime& rt, std::string_view type, std::string_view op) {
    const engine::TypeInfo* info = rt.registry().find(type);
    const engine::OpInfo* call = info ? info->op(op, engine::ArgKind::None) : nullptr;
    engine::Component* c = call ? firstOfType(rt, type) : nullptr;
    if (!c) return false;
    call->call(*c, {});
    return true;
}

}  // namespace

void TrailerMovement::start() {
    const int load = References::Instance ? References::Instance->currentLevel.TruckLoadNumber : 0;
    if (load < 0 || load >= static_cast<int>(Items.size()) || !Items[static_cast<size_t>(load)]) {
        runtime().log().error(object().name() + ": no cargo variant " + std::to_string(load) + " of " +
                              std::to_string(Items.size()));
        return;
    }
    Items[static_cast<size_t>(load)]->setActive(true);
    if (load == 1)
        if (auto* bucket = runtime().findObjectOfType<VehicleAction>()) bucket->isLoaded = true;
}

void trailerObjectHitGround::onCollisionEnter(const engine::Collision& collision) {
    if (collision.collider && collision.object().compareTag("ground"))
        callFirst(runtime(), "OpenWorldManager", "MissionFail");
}

void TrailerMovement::describe(engine::TypeBuilder<TrailerMovement>& b) {
    GW_FIELD(b, Items);
    GW_FIELD(b, isLoaded);
}

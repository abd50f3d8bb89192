#include "machinery/event_trigger_controller.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "state/collider_tags.hpp"

void EventTriggerController::awake() {
    if (!Parent) return;
    std::vector<engine::RigidBody*> bodies;
    object().getComponentsInChildren<engine::RigidBody>(bodies);
    for (engine::RigidBody* body : bodies) {
        body->setKinematic(true);
        Items.emplace_back(&body->object());
    }
    // Hidden after the search: hiding an item first would hide the bodies under it from the search.
    for (auto& item : Items)
        if (item) item->setActive(false);
}

void EventTriggerController::onTriggerEnter(engine::Collider& other) {
    if (!Parent || !colliderTagged(other, "Player")) return;
    if (sound && !sound->isPlaying()) sound->Play();
    drop();
}

void EventTriggerController::drop() {
    for (auto& item : Items) {
        if (!item) {
            runtime().log().errorf("EventTriggerController on {}: an item is gone", name());
            continue;
        }
        item->setActive(true);
        if (auto* body = item->getComponent<engine::RigidBody>()) {
            body->setKinematic(false);
            body->setVelocity(engine::Vec3(0.0f));
        }
    }
}

// On the first frame rather than at creation: an effect that plays on creation may be created after
// this component and would start again.
void EventTriggerParticalSystem::start() {
    if (system) system->stop();
}

void EventTriggerParticalSystem::onTriggerEnter(engine::Collider& other) {
    if (!colliderTagged(other, "Player")) return;
    if (inside_.enter() && system) system->play();
}

void EventTriggerParticalSystem::onTriggerExit(engine::Collider& other) {
    if (!colliderTagged(other, "Player") || inside_.count == 0) return;
    if (inside_.leave() && system) system->stop();
}

void EventTriggerController::describe(engine::TypeBuilder<EventTriggerController>& b) {
    GW_FIELD(b, Parent);
    GW_FIELD(b, sound);
}

void EventTriggerParticalSystem::describe(engine::TypeBuilder<EventTriggerParticalSystem>& b) {
    GW_FIELD(b, system);
}

/*
 * Turns colliders entering trigger volumes into scene events and completed tasks. TriggerEvent
 * passes on each matching entry and exit, while the two task triggers latch on their first match
 * and report to the level context if there is one.
 */
#include "machinery/task_triggers.hpp"

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "flow/references.hpp"
#include "state/collider_tags.hpp"

void TriggerEvent::onTriggerEnter(engine::Collider& other) {
    // Nothing latches here: two Player colliders entering one after the other invoke the event
    // twice.
    if (colliderTagged(other, "Player")) EnterEvent.invoke();
}

void TriggerEvent::onTriggerExit(engine::Collider& other) {
    if (colliderTagged(other, "Player")) ExitEvent.invoke();
}

namespace {
// A collider of the driven vehicle: one whose parent is the vehicle's root, or one on the player's body.
bool ofVehicle(const engine::Collider& c) {
    // Only the direct parent is checked, so a collider nested deeper must pass by the tag test
    // below.
    engine::Transform* parent = c.transform().parent();
    if (parent && parent->object().compareTag("Vehicle")) return true;
    return colliderTagged(c, "Vehicle") || colliderTagged(c, "Player");
}
}  // namespace

void TaskCompleteTrigger::onTriggerEnter(engine::Collider& other) {
    if (counted_ || !ofVehicle(other)) return;
    // Set before the calls below, so the vehicle's other colliders cannot complete the task again.
    counted_ = true;
    if (SoundsManager* s = SoundsManager::Instance()) s->Level_Complete();
    TaskCompleteOnly();
    if (FinishEffect) FinishEffect->play();
    if (auto* box = getComponent<engine::BoxCollider>()) box->setEnabled(false);
}

void TaskCompleteTrigger::TaskCompleteOnly() {
    if (References::Instance) References::Instance->TaskComplete();
}

void ReachPoint::onTriggerEnter(engine::Collider& other) {
    if (reached || !colliderTagged(other, "Player")) return;
    reached = true;
    runtime().log().info("Reach Task completed");
    if (References::Instance) References::Instance->TaskComplete();
}

void TriggerEvent::describe(engine::TypeBuilder<TriggerEvent>& b) {
    GW_FIELD(b, EnterEvent);
    GW_FIELD(b, ExitEvent);
}

void TaskCompleteTrigger::describe(engine::TypeBuilder<TaskCompleteTrigger>& b) {
    GW_FIELD(b, FinishEffect);
    // Invoked by name, this skips the latch, sound and effect.
    b.op("TaskCompleteOnly", &TaskCompleteTrigger::TaskCompleteOnly);
}

void ReachPoint::describe(engine::TypeBuilder<ReachPoint>& b) {
    GW_FIELD(b, reached);
    GW_FIELD(b, Effect);
}

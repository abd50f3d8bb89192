/*
 * Turns trigger events into the CanPlayAction flag of the machine that owns the tool. Enter and
 * exit share setAction, which finds a tagged tool, follows its VehicleAction to the machine and
 * writes the flag; other colliders are ignored.
 */
#include "machinery/easy_control_action_trigger.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/vehicle_action.hpp"

void EasyControlActionTrigger::setAction(engine::Collider& other, bool can) {
    engine::SceneObject* tool = nullptr;
    // Both places are tried for "action" before "mouth" is considered, so a "mouth" collider on an
    // "action" body resolves to the body.
    for (const char* tag : {"action", "mouth"}) {
        if (other.compareTag(tag))
            tool = &other.object();
        else if (engine::RigidBody* body = other.attachedRigidbody(); body && body->compareTag(tag))
            tool = &body->object();
        if (tool) break;
    }
    if (!tool) return;
    auto* va = tool->getComponent<VehicleAction>();
    if (!va || !va->HVC) {
        runtime().log().error("EasyControlActionTrigger on " + name() + ": " + tool->name() +
                              " is not linked to a machine");
        return;
    }
    va->HVC->CanPlayAction = can;
}

void EasyControlActionTrigger::onTriggerEnter(engine::Collider& other) { setAction(other, true); }

void EasyControlActionTrigger::onTriggerExit(engine::Collider& other) { setAction(other, false); }

// Clears the flag directly, without relying on an exit event for a tool still inside.
void EasyControlActionTrigger::onDisable() {
    if (auto* hvc = runtime().findObjectOfType<HeavyVehicalControls>()) hvc->CanPlayAction = false;
}

void EasyControlActionTrigger::describe(engine::TypeBuilder<EasyControlActionTrigger>&) {}

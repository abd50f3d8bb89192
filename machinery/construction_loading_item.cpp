/*
 * Takes a cargo item from waiting to carried to delivered. A closed, empty tool that touches it
 * claims it: onTriggerEnter records the tool and its joint, then Load snaps the item there.
 * UnLoad, called by the delivery target, places the item, sets TaskDone and frees the tool through
 * temp. Item and tool each hold an isLoaded flag, and the two have to change together.
 */
#include "machinery/construction_loading_item.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "machinery/machine_parts.hpp"
#include "machinery/vehicle_action.hpp"

void ConstructionLoadingItem::start() {
    runtime().log().info("Start called");
    if (highlightCube) highlightCube->setActive(true);
    StartAction.invoke();
}

// Disables just the collider on box, not the object itself; without a box it does nothing.
void ConstructionLoadingItem::boxOff() {
    if (!box) return;
    if (auto* c = box->getComponent<engine::BoxCollider>()) c->setEnabled(false);
}

void ConstructionLoadingItem::onTriggerEnter(engine::Collider& other) {
    // TaskDone keeps a delivered item from being lifted again, and isLoaded keeps a second tool
    // from taking one already carried.
    if (!other.compareTag("action") || TaskDone || isLoaded) return;
    auto* tool = partOf<VehicleAction>(other);
    if (!tool) {
        runtime().log().errorf("{}: {} is tagged as a tool but has no VehicleAction", name(), other.name());
        return;
    }
    if (tool->MouthOpen || tool->isLoaded) return;
    if (!tool->LoadingPosition) {
        runtime().log().errorf("{}: the tool {} has no loading position", name(), tool->name());
        return;
    }
    tool->isLoaded = true;
    temp = &tool->object();
    // Load reads both fields, so they have to be set before it runs.
    ParentJoint = LoadPosition = tool->LoadingPosition;
    Load();
    AfterLoadAction.invoke();
}

void ConstructionLoadingItem::Load() {
    boxOff();
    if (highlightCube) highlightCube->setActive(false);
    isLoaded = true;
    if (LoadPosition) {
        engine::Transform& at = LoadPosition->transform();
        transform().setPositionAndRotation(at.position(), at.rotation());
    }
    if (ParentJoint) transform().setParent(&ParentJoint->transform());
}

void ConstructionLoadingItem::UnLoad(engine::SceneObject* unloadPoint) {
    if (highlightCube) highlightCube->setActive(false);
    boxOff();
    isLoaded = false;
    TaskDone = true;
    if (unloadPoint) {
        engine::Transform& at = unloadPoint->transform();
        transform().setPositionAndRotation(at.position(), at.rotation());
        transform().setParent(&at);
    }
    // An item that arrives without having been carried has no tool to release.
    if (temp) {
        // Without this the tool would be turned away by its next item, whose onTriggerEnter
        // refuses a loaded tool.
        if (auto* tool = temp->getComponent<VehicleAction>()) tool->isLoaded = false;
    }
}

void ConstructionLoadingItem::describe(engine::TypeBuilder<ConstructionLoadingItem>& b) {
    GW_FIELD(b, highlightCube);
    GW_FIELD(b, box);
    GW_FIELD(b, isLoaded);
    GW_FIELD(b, TaskDone);
    GW_FIELD(b, playerPosition);
    GW_FIELD(b, ParentJoint);
    GW_FIELD(b, LoadPosition);
    GW_FIELD(b, StartAction);
    GW_FIELD(b, AfterLoadAction);
    b.op("Load", &ConstructionLoadingItem::Load);
}

/*
 * Keeps the latest state of five inputs (gas, brake, left, right and wheel) and passes all of them
 * on together. Each setter stores its value and calls forward() at once, and update() sends the
 * same set again every frame, so a vehicle found later picks up what is already held. Both
 * forward() and showGroups() reach the vehicle through vehicle(), which caches it in target_.
 */
#include "engine/physics/vehicle_touch_controls.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

void VehicleTouchControls::setGas(bool on) {
    gas_ = on;
    forward();
}
void VehicleTouchControls::setBrake(bool on) {
    brake_ = on;
    forward();
}
void VehicleTouchControls::setLeft(bool on) {
    left_ = on;
    forward();
}
void VehicleTouchControls::setRight(bool on) {
    right_ = on;
    forward();
}
void VehicleTouchControls::setSteering(float v) {
    // An input of 1.5 is stored as 1 and -3 as -1.
    wheel_ = clamp(v, -1, 1);
    forward();
}

VehicleController* VehicleTouchControls::vehicle() {
    // The cached controller is used only while its object is active in the hierarchy; otherwise
    // the cache is cleared and the tag searched again, on every call until one is found.
    if (auto* c = target_.get(); c && c->object().activeInHierarchy()) return c;
    target_ = Ref<VehicleController>();
    SceneObject* o = runtime().findWithTag(playerTag);
    if (!o) return nullptr;
    // The tag may sit on the body's root or on one of its parts.
    VehicleController* c = o->getComponent<VehicleController>();
    if (!c) c = o->getComponentInChildren<VehicleController>();
    if (!c) c = o->getComponentInParent<VehicleController>();
    if (c) target_ = Ref<VehicleController>(c);
    return c;
}

void VehicleTouchControls::forward() {
    VehicleController* c = vehicle();
    if (!c) return;
    c->setGasPressed(gas_);
    c->setBrakePressed(brake_);
    c->setLeftPressed(left_);
    c->setRightPressed(right_);
    c->setSteeringWheel(wheel_);
}

void VehicleTouchControls::showGroups() {
    auto* ps = runtime().system<PhysicsSystem>();
    bool mobile = ps && ps->vehicleSettings().controllerType == ControllerType::Mobile && vehicle();
    // With no physics system the mode is just a placeholder, since mobile is then false and hides
    // every group.
    MobileInputMode mode = ps ? ps->vehicleSettings().mobileInputMode : MobileInputMode::TouchButtons;
    auto show = [](Ref<SceneObject>& group, bool on) {
        // Runs every frame, so setActive is called only when the state really changes.
        if (SceneObject* g = group.get(); g && g->activeSelf() != on) g->setActive(on);
    };
    show(pedals, mobile);
    show(arrows, mobile && mode == MobileInputMode::TouchButtons);
    show(steeringWheel, mobile && mode == MobileInputMode::SteeringWheel);
    show(tilt, mobile && mode == MobileInputMode::Tilt);
}

void VehicleTouchControls::start() {
    if (useMobileControls)
        if (auto* ps = runtime().system<PhysicsSystem>())
            ps->vehicleSettings().controllerType = ControllerType::Mobile;
    // Comes after the controller type is set, so the groups already match it on the first frame.
    showGroups();
}

void VehicleTouchControls::update() {
    showGroups();
    forward();
}

void VehicleTouchControls::onDisable() {
    // Cleared so that a pedal held at this moment is not still pressed when the controls are
    // enabled again.
    gas_ = brake_ = left_ = right_ = false;
    wheel_ = 0;
    // Uses the cached target rather than vehicle(), so disabling never starts a new tag search.
    if (VehicleController* c = target_.get()) c->releaseControls();
}

void VehicleTouchControls::describe(TypeBuilder<VehicleTouchControls>& b) {
    GW_FIELD(b, playerTag);
    GW_FIELD(b, pedals);
    GW_FIELD(b, arrows);
    GW_FIELD(b, steeringWheel);
    GW_FIELD(b, tilt);
    GW_FIELD(b, useMobileControls);
    b.op("SetGas", &VehicleTouchControls::setGas);
    b.op("SetBrake", &VehicleTouchControls::setBrake);
    b.op("SetLeft", &VehicleTouchControls::setLeft);
    b.op("SetRight", &VehicleTouchControls::setRight);
    b.op("SetSteering", &VehicleTouchControls::setSteering);
}

}  // namespace engine

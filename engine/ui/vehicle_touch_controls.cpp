/*
 * Remembers which on-screen pedals and arrows are held and where the wheel stands, and writes that
 * to an axis source in Input. Each setter stores its value and calls feed(), which works out all
 * three axes anew from the stored state and the current settings. update() repeats this, so a
 * change of mode takes effect without a new press. The source exists from onEnable() to
 * onDisable(); without it feed() does nothing.
 */
#include "engine/ui/vehicle_touch_controls.hpp"

#include "engine/core/axes.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"

namespace engine {

void VehicleTouchControls::setGas(bool on) {
    gas_ = on;
    feed();
}
void VehicleTouchControls::setBrake(bool on) {
    brake_ = on;
    feed();
}
void VehicleTouchControls::setLeft(bool on) {
    left_ = on;
    feed();
}
void VehicleTouchControls::setRight(bool on) {
    right_ = on;
    feed();
}
void VehicleTouchControls::setSteering(float v) {
    wheel_ = clamp(v, -1, 1);
    feed();
}

Input* VehicleTouchControls::input() const { return runtime().system<Input>(); }

bool VehicleTouchControls::hasVehicle() const { return runtime().findWithTag(playerTag) != nullptr; }

void VehicleTouchControls::feed() {
    Input* in = input();
    if (!in || !source_) return;
    const VehicleSettings& s = in->vehicleSettings();
    const bool mobile = s.controllerType == ControllerType::Mobile;
    // Both arrows held cancel out: 1 - 1 = 0. In tilt mode steer stays 0 here.
    float steer = 0;
    if (mobile && s.mobileInputMode == MobileInputMode::TouchButtons)
        steer = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
    else if (mobile && s.mobileInputMode == MobileInputMode::SteeringWheel)
        steer = wheel_;
    // Zeros are written too, so leaving mobile controls clears a pedal that was still held.
    in->setAxis(source_, kThrottleAxis, mobile && gas_ ? 1.0f : 0.0f);
    in->setAxis(source_, kBrakeAxis, mobile && brake_ ? 1.0f : 0.0f);
    in->setAxis(source_, kSteerAxis, steer);
}

void VehicleTouchControls::showGroups() {
    Input* in = input();
    bool mobile = in && in->vehicleSettings().controllerType == ControllerType::Mobile && hasVehicle();
    MobileInputMode mode = in ? in->vehicleSettings().mobileInputMode : MobileInputMode::TouchButtons;
    auto show = [](Ref<SceneObject>& group, bool on) {
        // Called on every update, so setActive() runs only when the state really changes.
        if (SceneObject* g = group.get(); g && g->activeSelf() != on) g->setActive(on);
    };
    show(pedals, mobile);
    show(arrows, mobile && mode == MobileInputMode::TouchButtons);
    show(steeringWheel, mobile && mode == MobileInputMode::SteeringWheel);
    show(tilt, mobile && mode == MobileInputMode::Tilt);
}

void VehicleTouchControls::onEnable() {
    if (Input* in = input(); in && !source_) source_ = in->openAxisSource();
    feed();
}

void VehicleTouchControls::start() {
    // Set before showGroups() and feed(), which both read the controller type.
    if (useMobileControls)
        if (Input* in = input()) in->vehicleSettings().controllerType = ControllerType::Mobile;
    showGroups();
    feed();
}

void VehicleTouchControls::update() {
    showGroups();
    feed();
}

void VehicleTouchControls::onDisable() {
    // Held state is forgotten here, so a button whose release never arrives does not leave the gas
    // on when the controls are enabled again.
    gas_ = brake_ = left_ = right_ = false;
    wheel_ = 0;
    if (Input* in = input(); in && source_) in->closeAxisSource(source_);
    source_ = 0;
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

/*
 * Moves a machine's arm and upper body and works its bucket. Each arm handle is a stored position
 * shown by playing an animation layer at that value; held input goes through handleStep, which
 * respects the handle's limits, while the SetHandle methods place it directly. MouthHandler turns
 * one handle's position into the bucket's open or closed state, and update never calls it. Each
 * update swings the upper body, then runs autoLoad before unload, an order that matters because
 * autoLoad can forbid the unloading.
 */
#include "machinery/heavy_vehical_controls.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "machinery/escavator_auto.hpp"
#include "machinery/ui_input_controls.hpp"
#include "machinery/vehical_sound_system.hpp"
#include "machinery/vehicle_action.hpp"

// Layers count from 0 while handles count from 1, so layer 0 is handle 1. Any other layer gives
// null, which pose() ignores.
const char* handleState(int layer) {
    switch (layer) {
        case 0:
            return "Handle1.Handle1";
        case 1:
            return "Handle2.Handle2";
        case 2:
            return "Handle3.Handle3";
        default:
            return nullptr;
    }
}

void HeavyVehicalControls::pose(int layer, float value) {
    const char* state = handleState(layer);
    if (!state) return;
    if (!Anim || layer >= Anim->layerCount()) {
        // A machine with fewer handles (a dump truck's one) has no layers for the others.
        if (layer >= vehicalNumberOfHandels) return;
        if (!warnedAnim_) runtime().log().errorf("{}: no animation layer {} for the arm", name(), layer);
        // pose() runs for every step of a held handle, so the error is logged once per machine.
        warnedAnim_ = true;
        return;
    }
    Anim->play(state, layer, value);
}

void HeavyVehicalControls::start() {
    VSS = runtime().findObjectOfType<VehicalSoundSystem>();
    Rig = getComponent<engine::RigidBody>();
    // Puts the arm at its configured positions before any input arrives. The values are shown as
    // they stand, without the limits.
    pose(0, Handle1Range);
    pose(1, Handle2Range);
    pose(2, Handle3Range);
    if (VAction) VAction->HVC = this;
    if (UIInputControls* ui = UIInputControls::armPanel(runtime())) {
        ui->SetControlls(vehicalNumberOfHandels);
        ui->FitToMachine(&object());
    }
}

void HeavyVehicalControls::handleStep(int layer, float& value, float lower, float upper, float amount) {
    if (!CraneControl) return;
    // A call aims at most 0.01 away and covers the share `t` of that. From 0.5 with amount 1, a
    // delta of 0.02 and a speed of 10, the target is 0.51, `t` is 0.2 and the handle moves to
    // 0.502. With `t` capped at 1, a long frame cannot overshoot the target.
    float target = value + 0.01f * std::clamp(amount, -1.0f, 1.0f);
    float t = std::clamp(runtime().time().delta() * speed, 0.0f, 1.0f);
    float moved = value + (target - value) * t;
    // Limits set the wrong way round still hold the value between them.
    value = std::clamp(moved, std::min(lower, upper), std::max(lower, upper));
    pose(layer, value);
}

void HeavyVehicalControls::Handle1_Button(bool up) {
    handleStep(0, Handle1Range, Handle1LowerLimit, Handle1UpperLimit, up ? 1.0f : -1.0f);
}
void HeavyVehicalControls::Handle2_Button(bool up) {
    handleStep(1, Handle2Range, Handle2LowerLimit, Handle2UpperLimit, up ? 1.0f : -1.0f);
}
void HeavyVehicalControls::Handle3_Button(bool up) {
    handleStep(2, Handle3Range, Handle3LowerLimit, Handle3UpperLimit, up ? 1.0f : -1.0f);
}

// Unlike handleStep, the three setters ignore CraneControl and the handle's own limits and keep
// the value within 0 to 1. A value outside the limits stays until the next handleStep pulls it
// back in.
void HeavyVehicalControls::SetHandle1(float value) {
    Handle1Range = std::clamp(value, 0.0f, 1.0f);
    pose(0, Handle1Range);
}
void HeavyVehicalControls::SetHandle2(float value) {
    Handle2Range = std::clamp(value, 0.0f, 1.0f);
    pose(1, Handle2Range);
}
void HeavyVehicalControls::SetHandle3(float value) {
    Handle3Range = std::clamp(value, 0.0f, 1.0f);
    pose(2, Handle3Range);
}

void HeavyVehicalControls::swing(float step) {
    if (!UperBody) return;
    engine::Transform& body = UperBody->transform();
    float yaw = body.eulerAngles().y;
    // Only the yaw is carried over; the other two angles are written as 0, so any tilt is lost
    // with each step.
    body.setEulerAngles(engine::Vec3(0, yaw + step, 0));
}

void HeavyVehicalControls::Handle4_Button(bool up) {
    // Turns one full step per call whatever the frame time, whereas slewFrame() is meant for input
    // held over many frames.
    float step = VerticalRotation * RotaionMultiplayer;
    swing(up ? step : -step);
}

namespace {
constexpr float kSwingFrameRate = 60;  // the rate at which a held swing turns one step a frame
}

void HeavyVehicalControls::slewFrame(bool up) {
    // Scaling by the frame time keeps the turn per second equal at any frame rate: at 60 frames a
    // second the factor is 1, at 30 it is 2.
    float step = VerticalRotation * RotaionMultiplayer * runtime().time().delta() * kSwingFrameRate;
    swing(up ? step : -step);
}

// Handles are numbered from 1 here, with 4 as the swing. The sign of `amount` gives the direction
// and its size the share of a full step, so 0.5 on handle 4 swings half as fast; an unknown number
// does nothing.
void HeavyVehicalControls::moveHandle(int handle, float amount) {
    amount = std::clamp(amount, -1.0f, 1.0f);
    if (amount == 0) return;
    switch (handle) {
        case 1:
            handleStep(0, Handle1Range, Handle1LowerLimit, Handle1UpperLimit, amount);
            break;
        case 2:
            handleStep(1, Handle2Range, Handle2LowerLimit, Handle2UpperLimit, amount);
            break;
        case 3:
            handleStep(2, Handle3Range, Handle3LowerLimit, Handle3UpperLimit, amount);
            break;
        case 4:
            swing(VerticalRotation * RotaionMultiplayer * runtime().time().delta() * kSwingFrameRate *
                  amount);
            break;
        default:
            break;
    }
}

int HeavyVehicalControls::handleForRole(std::string_view role) const {
    // Looks at the first four roles at most, and the first match wins if a role is listed twice.
    // The result counts from 1 to suit moveHandle(), which ignores the 0 given for no match.
    for (size_t i = 0; i < HandleRoles.size() && i < 4; ++i)
        if (HandleRoles[i] == role) return static_cast<int>(i) + 1;
    return 0;
}

void HeavyVehicalControls::AutoPick() {
    if (Anim) Anim->setTrigger("pick");
}
void HeavyVehicalControls::AutoDrop() {
    if (Anim) Anim->setTrigger("drop");
}
void HeavyVehicalControls::nowUnload(bool value) { canUnload_ = value; }
void HeavyVehicalControls::MoveForword() {
    if (vehicleController) vehicleController->canControl = false;
}

void HeavyVehicalControls::MouthHandler() {
    if (!VAction) return;
    float value = 0;
    switch (HandleNumber) {
        case 1:
            value = Handle1Range;
            break;
        case 2:
            value = Handle2Range;
            break;
        case 3:
            value = Handle3Range;
            break;
        default:
            return;
    }
    // The comparison is strict: with minVal 0.4 and Positive true, 0.5 opens the mouth and 0.4
    // closes it. Positive false swaps the two. A HandleNumber outside 1 to 3 has already returned,
    // leaving the mouth as it was.
    VAction->MouthOpen = value > minVal ? Positive : !Positive;
}

void HeavyVehicalControls::autoLoad() {
    if (!auto_) return;
    if (!VAction) {
        runtime().log().errorf("{}: automatic close armed without a bucket", name());
        auto_ = false;
        return;
    }
    // Stays armed while the mouth is closed, so the closing starts in the first update that finds
    // it open.
    if (!VAction->MouthOpen) return;
    // Must come before unload() runs in this same update, or a loaded bucket with its mouth open
    // could be emptied just as it begins to close.
    canUnload_ = false;
    if (auto* cycle = getComponent<EscavatorAuto>())
        cycle->CloseAction();
    else
        runtime().log().errorf("{}: automatic close armed without an EscavatorAuto", name());
    // One arming gives one attempt, even without an EscavatorAuto, so that error is not repeated
    // every frame.
    auto_ = false;
}

void HeavyVehicalControls::unload() {
    if (!VAction) return;
    if (VAction->isLoaded && VAction->MouthOpen && canUnload_) VAction->Unload();
}

void HeavyVehicalControls::update() {
    if (UperBody) {
        auto* in = runtime().system<engine::Input>();
        // A key and `motion` asking for the same side turn the body once, not twice. Opposite
        // requests both run and cancel out.
        if ((in && in->actionKey(engine::Action::SwingLeft)) || motion < 0) slewFrame(true);
        if ((in && in->actionKey(engine::Action::SwingRight)) || motion > 0) slewFrame(false);
    }
    autoLoad();
    unload();
}

void HeavyVehicalControls::describe(engine::TypeBuilder<HeavyVehicalControls>& b) {
    GW_FIELD(b, vehicalNumberOfHandels).range(0, 4);
    GW_FIELD(b, VType);
    GW_FIELD(b, UperBody);
    GW_FIELD(b, RotaionMultiplayer);
    GW_FIELD(b, tempPos);
    GW_FIELD(b, Rig);
    GW_FIELD(b, Anim);
    GW_FIELD(b, CraneControl);
    GW_FIELD(b, speed);
    GW_FIELD(b, Handle1Range);
    GW_FIELD(b, Handle2Range);
    GW_FIELD(b, Handle3Range);
    GW_FIELD(b, VerticalRotation);
    GW_FIELD(b, Handle1LowerLimit);
    GW_FIELD(b, Handle1UpperLimit);
    GW_FIELD(b, Handle2LowerLimit);
    GW_FIELD(b, Handle2UpperLimit);
    GW_FIELD(b, Handle3LowerLimit);
    GW_FIELD(b, Handle3UpperLimit);
    GW_FIELD(b, vehicleController);
    GW_FIELD(b, VAction);
    GW_FIELD(b, minVal);
    GW_FIELD(b, maxVal);
    GW_FIELD(b, HandleNumber);
    GW_FIELD(b, Positive);
    // `auto` is a C++ keyword and cannot name a member, so the field's public name is given by
    // hand.
    b.field("auto", &HeavyVehicalControls::auto_);
    b.field("canUnload", &HeavyVehicalControls::canUnload_);
    GW_FIELD(b, DependOnHandle);
    GW_FIELD(b, motion);
    GW_FIELD(b, CanPlayAction);
    GW_FIELD(b, HandleRoles);
    b.op("Handle1_Button", &HeavyVehicalControls::Handle1_Button);
    b.op("Handle2_Button", &HeavyVehicalControls::Handle2_Button);
    b.op("Handle3_Button", &HeavyVehicalControls::Handle3_Button);
    b.op("Handle4_Button", &HeavyVehicalControls::Handle4_Button);
    b.op("AutoPick", &HeavyVehicalControls::AutoPick);
    b.op("AutoDrop", &HeavyVehicalControls::AutoDrop);
    b.op("nowUnload", &HeavyVehicalControls::nowUnload);
    b.op("MoveForword", &HeavyVehicalControls::MoveForword);
    b.op("MouthHandler", &HeavyVehicalControls::MouthHandler);
    b.op("autoLoad", &HeavyVehicalControls::autoLoad);
    b.op("unload", &HeavyVehicalControls::unload);
    b.op("ArmAuto", &HeavyVehicalControls::ArmAuto);
    b.op("SetHandle1", &HeavyVehicalControls::SetHandle1);
    b.op("SetHandle2", &HeavyVehicalControls::SetHandle2);
    b.op("SetHandle3", &HeavyVehicalControls::SetHandle3);
}

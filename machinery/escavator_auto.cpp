/*
 * Moves the arm with timed routines, one per layer, that play a handle's state at a changing
 * normalised time. CloseAction starts a chain: it turns CraneControl off, and HandClose, ToClose
 * and NowUnload follow by timed calls, the last turning it on again. Those timers do not wait for
 * the sweeps, so a long sweep can overlap the next stage. OpenAction only starts its three sweeps
 * and leaves CraneControl alone.
 */
#include "machinery/escavator_auto.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"
#include "machinery/heavy_vehical_controls.hpp"

void EscavatorAuto::start() {
    Anim = getComponent<engine::AnimationController>();
    HVC = getComponent<HeavyVehicalControls>();
}

// Looks missing references up again, so an operation called before start can still work. Only the
// machine is required: without Anim a sweep still counts its value through and writes it back if
// asked.
bool EscavatorAuto::ready() {
    if (!HVC) HVC = getComponent<HeavyVehicalControls>();
    if (!Anim) Anim = getComponent<engine::AnimationController>();
    if (!HVC) runtime().log().errorf("{}: no HeavyVehicalControls for the automatic cycle", name());
    return HVC.get() != nullptr;
}

float EscavatorAuto::stored(int layer) const {
    switch (layer) {
        case 0:
            return HVC->Handle1Range;
        case 1:
            return HVC->Handle2Range;
        case 2:
            return HVC->Handle3Range;
        default:
            return 0;
    }
}

void EscavatorAuto::End(int layer, float value) {
    if (!HVC) return;
    switch (layer) {
        case 0:
            HVC->Handle1Range = value;
            break;
        case 1:
            HVC->Handle2Range = value;
            break;
        case 2:
            HVC->Handle3Range = value;
            break;
        default:
            break;
    }
}

// The direction comes from positive, not from comparing the values, so an upward sweep that starts
// at or above its target ends at once. From 0.2 up to 0.5 takes about 30 steps, at least 0.3 s at
// an interval of 0.01. The end value can pass the target by a fraction of a step.
engine::Routine EscavatorAuto::sweep(int layer, float target, bool positive, float defaultvalue,
                                     float interval, bool writeBack) {
    // The value never leaves 0..1, so a target outside it would never be reached.
    target = std::clamp(target, 0.0f, 1.0f);
    float v = defaultvalue;
    const char* state = handleState(layer);
    bool playable = Anim && state && layer < Anim->layerCount();
    if (!playable) runtime().log().errorf("{}: no animation layer {} for the automatic cycle", name(), layer);
    if (positive) {
        while (v < target) {
            if (playable) Anim->play(state, layer, v);
            co_await engine::seconds(interval);
            v = std::min(v + 0.01f, 1.0f);
        }
    } else {
        while (v > target) {
            if (playable) Anim->play(state, layer, v);
            co_await engine::seconds(interval);
            v = std::max(v - 0.01f, 0.0f);
        }
    }
    // Written only at the end, so a stage that begins while this sweep runs still starts from the
    // older stored range.
    if (writeBack) End(layer, v);
}

engine::Routine EscavatorAuto::action(int layer, float target, bool positive, float defaultvalue) {
    return sweep(layer, target, positive, defaultvalue, 0.01f, true);
}

engine::Routine EscavatorAuto::actionStart(int layer, float target, bool positive, float defaultvalue) {
    return sweep(layer, target, positive, defaultvalue, 0.02f, false);
}

// Reads the starting range at the moment of the call and dereferences HVC, so callers must check
// the machine first.
void EscavatorAuto::run(bool writeBack, int layer, float target, bool positive) {
    float from = stored(layer);
    startRoutine(writeBack ? action(layer, target, positive, from)
                           : actionStart(layer, target, positive, from));
}

void EscavatorAuto::OpenAction() {
    if (!ready()) return;
    run(true, 0, Handle1_Open, true);
    run(true, 1, Handle2_Open, true);
    run(true, 2, Handle3_Open, true);
}

void EscavatorAuto::CloseAction() {
    if (!ready()) return;
    // With this off, the handle buttons cannot change the ranges while the sweeps run.
    HVC->CraneControl = false;
    if (HVC->VType == vehicalType::Excavator) {
        // These sweeps do not write back. With Handle1Range at 0.4 and Handle1_Open at 0.1, the
        // layer plays down towards 0.1, yet ToClose later starts it from 0.4 again.
        run(false, 0, Handle1_Open, false);
        run(false, 1, Handle2_Open, true);
        run(false, 2, Handle3_Open, true);
    } else if (HVC->VType == vehicalType::Loader) {
        run(true, 0, Handle1_Open, false);
        run(true, 1, Handle2_Open, false);
    }
    invoke("HandClose", 1);
}

void EscavatorAuto::HandClose() {
    if (HVC && HVC->VType == vehicalType::Excavator) run(true, 2, Handle3_Close, false);
    // Scheduled whatever the machine type, because a break in the chain would leave CraneControl
    // off.
    invoke("ToClose", 0.75);
}

void EscavatorAuto::ToClose() {
    if (HVC && HVC->VType == vehicalType::Excavator) {
        run(true, 0, Handle1_Close, true);
        run(true, 1, Handle2_Close, false);
    } else if (HVC && HVC->VType == vehicalType::Loader) {
        run(true, 0, Handle1_Close, true);
        run(true, 1, Handle2_Close, true);
    }
    invoke("NowUnload", 0.05);
}

void EscavatorAuto::NowUnload() {
    if (HVC) HVC->CraneControl = true;
}

void EscavatorAuto::describe(engine::TypeBuilder<EscavatorAuto>& b) {
    GW_FIELD(b, Anim);
    GW_FIELD(b, Handle1_Open);
    GW_FIELD(b, Handle2_Open);
    GW_FIELD(b, Handle3_Open);
    GW_FIELD(b, Handle1_Close);
    GW_FIELD(b, Handle2_Close);
    GW_FIELD(b, Handle3_Close);
    GW_FIELD(b, HVC);
    b.op("OpenAction", &EscavatorAuto::OpenAction);
    b.op("CloseAction", &EscavatorAuto::CloseAction);
    b.op("HandClose", &EscavatorAuto::HandClose);
    b.op("ToClose", &EscavatorAuto::ToClose);
    b.op("NowUnload", &EscavatorAuto::NowUnload);
}

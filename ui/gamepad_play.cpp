/*
 * Turns the gamepad's state into driving axes, handle movements and single actions while the HUD
 * is the current menu, and leaves the pad to the UI's navigation otherwise. input settles the
 * mode, the stick pattern and the axis source; physicsStep moves the handles by the mode and
 * pattern the last input call left behind.
 */
#include "ui/gamepad_play.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/desktop_settings.hpp"
#include "engine/ui/ui_system.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/ui_input_controls.hpp"
#include "ui/ui_manager.hpp"

using engine::PadAxis;
using engine::PadButton;

GamepadPlay::Binding GamepadPlay::bindingFor(std::string_view role, bool excavator, StickPattern pattern) {
    // PadAxis::Count stands for "no axis", so a caller must test for it before reading the pad
    // with the result.
    const int none = static_cast<int>(PadAxis::Count);
    // Pushing a stick forward lowers or extends, as an operator's levers do: the handle's down button.
    if (excavator) {
        const bool iso = pattern == StickPattern::ISO;
        // The sense multiplies the axis reading: LeftX at 0.5 becomes a swing of -0.5.
        if (role == "swing") return {static_cast<int>(PadAxis::LeftX), -1};
        if (role == "stick") return {static_cast<int>(iso ? PadAxis::LeftY : PadAxis::RightY), -1};
        if (role == "boom") return {static_cast<int>(iso ? PadAxis::RightY : PadAxis::LeftY), -1};
        if (role == "bucket") return {static_cast<int>(PadAxis::RightX), 1};
        return {none, 0};
    }
    if (role == "boom" || role == "lift" || role == "blade" || role == "bed" || role == "chute")
        return {static_cast<int>(PadAxis::RightY), -1};
    if (role == "tilt" || role == "bucket" || role == "extend") return {static_cast<int>(PadAxis::RightX), 1};
    // Roles that share an axis move together if a machine has both, since physicsStep looks up
    // each handle by itself.
    if (role == "hoist" || role == "stick") return {static_cast<int>(PadAxis::LeftY), -1};
    return {none, 0};
}

void GamepadPlay::input(engine::Runtime& rt) {
    auto* in = rt.system<engine::Input>();
    if (!in) return;
    if (auto* desktop = rt.system<engine::DesktopSettingsStore>()) {
        // Handed over on each call and before the reads below, so a changed setting takes effect
        // without a restart.
        in->setPadDeadZone(desktop->settings().padDeadZone);
        in->setBindings(desktop->settings().bindings);
        // Text other than "SAE" means ISO.
        pattern = desktop->settings().stickPattern == "SAE" ? StickPattern::SAE : StickPattern::ISO;
    }
    auto* ui = rt.system<engine::UiSystem>();
    // With no pad connected menus stays null, which also ends driving. While driving_ is true
    // menus is set, and the camera action at the end relies on that.
    UIManager* menus = in->padsConnected() > 0 ? rt.findObjectOfType<UIManager>() : nullptr;
    driving_ = menus && menus->currentMenu().name == "HUD";
    if (ui) ui->setPadNavigation(!driving_);
    if (!driving_) {
        // Zero means no source is open, so the source is closed once on leaving the HUD and opened
        // again on return.
        if (source_) in->closeAxisSource(source_);
        source_ = 0;
        return;
    }
    if (!source_) source_ = in->openAxisSource();
    auto* hvc = rt.findObjectOfType<HeavyVehicalControls>();
    const bool excavator = hvc && hvc->VType == vehicalType::Excavator;
    in->setAxis(source_, engine::kThrottleAxis, in->padAxis(PadAxis::RightTrigger));
    in->setAxis(source_, engine::kBrakeAxis, in->padAxis(PadAxis::LeftTrigger));
    float steer = in->padAxis(PadAxis::LeftX);
    // An excavator's LeftX is its swing, so steering comes from the D-pad; both directions held
    // cancel to 0.
    if (excavator)
        steer = (in->getPadButton(PadButton::DPadRight) ? 1.0f : 0.0f) -
                (in->getPadButton(PadButton::DPadLeft) ? 1.0f : 0.0f);
    in->setAxis(source_, engine::kSteerAxis, steer);
    auto held = [&](engine::Action a) {
        const PadButton b = in->padButtonFor(a);
        return b != PadButton::Count && in->getPadButton(b);
    };
    // Tests for the press itself, where held tests the state, so a button kept down does not
    // repeat its action.
    auto pressed = [&](engine::Action a) {
        const PadButton b = in->padButtonFor(a);
        return b != PadButton::Count && in->getPadButtonDown(b);
    };
    in->setAxis(source_, engine::kHandbrakeAxis, held(engine::Action::Handbrake) ? 1.0f : 0.0f);

    // Pick and drop only while the HUD offers them, as its buttons do.
    if (auto* controls = rt.findObjectOfType<UIInputControls>()) {
        if (pressed(engine::Action::Pick) && controls->pickButton &&
            controls->pickButton->activeInHierarchy())
            controls->AutoPickAction();
        if (pressed(engine::Action::Drop) && controls->DropButton &&
            controls->DropButton->activeInHierarchy())
            controls->AutoDropAction();
    }
    if (pressed(engine::Action::Camera)) menus->ChangeCameButton();
}

void GamepadPlay::physicsStep(engine::Runtime& rt, float) {
    if (!driving_) return;
    auto* in = rt.system<engine::Input>();
    auto* hvc = rt.findObjectOfType<HeavyVehicalControls>();
    if (!in || !hvc) return;
    const bool excavator = hvc->VType == vehicalType::Excavator;
    // Handles count from 1 and their roles from 0; a machine with fewer than four roles ends the
    // loop early.
    for (int h = 1; h <= 4; ++h) {
        if (static_cast<size_t>(h) > hvc->HandleRoles.size()) break;
        const std::string& role = hvc->HandleRoles[static_cast<size_t>(h - 1)];
        float amount = 0;
        if (role == "swing" && !excavator) {
            // The shoulders swing a machine whose left stick steers.
            auto held = [&](engine::Action a) {
                const PadButton b = in->padButtonFor(a);
                return b != PadButton::Count && in->getPadButton(b) ? 1.0f : 0.0f;
            };
            // Left gives 1, right gives -1, and both together cancel out.
            amount = held(engine::Action::SwingLeft) - held(engine::Action::SwingRight);
        } else {
            const Binding b = bindingFor(role, excavator, pattern);
            if (b.axis == static_cast<int>(PadAxis::Count)) continue;
            amount = b.sense * in->padAxis(static_cast<PadAxis>(b.axis));
        }
        // A swing goes to handle 4 wherever its role stands in the list: found at h = 1, it still
        // moves handle 4.
        if (amount != 0) hvc->moveHandle(role == "swing" ? 4 : h, amount);
    }
}

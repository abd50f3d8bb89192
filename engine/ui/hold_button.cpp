/*
 * Tracks which fingers hold a widget and turns that into press, release and steering events. For
 * the button, lifting a finger and sliding off both end in letGo, which reports a release once the
 * finger list empties, while release() clears the list in one go. The wheel follows a single
 * finger, adding up changes in its bearing. Its angle changes only through setAngle, which keeps
 * the limit, the rotation and the reported value in step.
 */
#include "engine/ui/hold_button.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/pointer_event.hpp"

namespace engine {

// ---- HoldButton ----

void HoldButton::onPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    if (std::find(fingers_.begin(), fingers_.end(), e.pointerId) != fingers_.end()) return;
    fingers_.push_back(e.pointerId);
    // Later fingers only prolong the hold; the count, the look and onPress belong to the first.
    if (fingers_.size() > 1) return;
    ++presses_;
    Selectable::onPointerDown(e);
    onPress.invoke();
}

void HoldButton::onDrag(const PointerEvent& e) {
    // A finger that slides off lets go; sliding back does not press again until it lifts.
    auto* lr = getComponent<LayoutRect>();
    if (lr && !lr->containsCached(e.position)) letGo(e.pointerId);
}

void HoldButton::onPointerUp(const PointerEvent& e) { letGo(e.pointerId); }

void HoldButton::letGo(int finger) {
    auto it = std::find(fingers_.begin(), fingers_.end(), finger);
    // A finger that already slid off is no longer listed, so its later lift does not run onRelease
    // again.
    if (it == fingers_.end()) return;
    fingers_.erase(it);
    if (!fingers_.empty()) return;
    Selectable::onPointerUp(PointerEvent{});
    onRelease.invoke();
}

void HoldButton::release() {
    if (fingers_.empty()) return;
    fingers_.clear();
    pressed_ = false;
    applyTint();
    onRelease.invoke();
}

void HoldButton::setInteractable(bool on) {
    // Releases before switching off, so onRelease runs while the button is still interactable.
    if (!on) release();
    Selectable::setInteractable(on);
}

// ---- SteeringWheel ----

float SteeringWheel::bearing(Vec2 screen) const {
    auto* lr = getComponent<LayoutRect>();
    // Without a layout rectangle the centre equals the point itself, giving a bearing of 0.
    Vec2 c = screen;
    if (lr) {
        const Rect& r = lr->cachedRect();
        c = lr->cachedWorld().apply(Vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f));
    }
    Vec2 d = screen - c;
    return glm::degrees(std::atan2(d.y, d.x));
}

void SteeringWheel::setAngle(float a) {
    a = clamp(a, -maxAngle, maxAngle);
    // No change means no event, so dragging against the stop stays silent.
    if (a == angle_) return;
    angle_ = a;
    // Screen rotation about z is counter-clockwise; a right turn spins the wheel clockwise.
    transform().setLocalEulerAngles(Vec3(0, 0, -angle_));
    onValueChanged.invoke(Value(value()));
}

void SteeringWheel::onPointerDown(const PointerEvent& e) {
    // The first finger owns the wheel until it lifts; others are ignored.
    if (!interactable || finger_ >= 0) return;
    finger_ = e.pointerId;
    grabAt_ = bearing(e.position);
    Selectable::onPointerDown(e);
}

void SteeringWheel::onDrag(const PointerEvent& e) {
    if (e.pointerId != finger_) return;
    // Going from bearing 170 to -170 gives a difference of 340, which the remainder turns into
    // -20: a left turn of 20 degrees across the seam.
    float now = bearing(e.position);
    // Bearings grow counter-clockwise; the shortest way round between two moves.
    float sweep = std::remainder(grabAt_ - now, 360.0f);
    // Each move is measured from the last one, so travel past maxAngle is forgotten and turning
    // back takes effect at once.
    grabAt_ = now;
    setAngle(angle_ + sweep);
}

void SteeringWheel::onPointerUp(const PointerEvent& e) {
    if (e.pointerId != finger_) return;
    finger_ = -1;
    Selectable::onPointerUp(e);
}

void SteeringWheel::onDisable() {
    // Hidden mid-turn: nothing may stay steered.
    finger_ = -1;
    // Only the flag is cleared; onEnable refreshes the tint when the wheel returns.
    pressed_ = false;
    setAngle(0);
}

void SteeringWheel::update() {
    if (finger_ >= 0 || angle_ == 0) return;
    // Unscaled time keeps the spring independent of the game's time scale; at 360 degrees per
    // second, 90 degrees takes a quarter of a second.
    setAngle(moveTowards(angle_, 0, returnSpeed * runtime().time().unscaledDelta()));
}

void HoldButton::describe(TypeBuilder<HoldButton>& b) {
    GW_FIELD(b, interactable);
    GW_FIELD(b, pressedTint);
    GW_FIELD(b, disabledTint);
    GW_FIELD(b, onPress);
    GW_FIELD(b, onRelease);
    b.op("SetInteractable", &HoldButton::setInteractable);
    b.op("Release", &HoldButton::release);
}

void SteeringWheel::describe(TypeBuilder<SteeringWheel>& b) {
    GW_FIELD(b, interactable);
    GW_FIELD(b, pressedTint);
    GW_FIELD(b, maxAngle);
    GW_FIELD(b, returnSpeed);
    GW_FIELD(b, onValueChanged);
    b.op("SetInteractable", &SteeringWheel::setInteractable);
}

}  // namespace engine

/*
 * Collects one finger's drag per frame and serves it as axis values. The pointer hooks write the
 * finger and the frame-stamped movement, and axis and virtualAxis read them.
 */
#include "engine/ui/touch_pad.hpp"

#include <vector>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/pointer_event.hpp"

namespace engine {

float TouchPad::axis(std::string_view name) const {
    // The stamp makes old movement expire without a per-frame reset.
    if (movedFrame_ != runtime().time().frameCount()) return 0;
    if (name == horizontalAxis) return moved_.x * kPerPixel * horizontalSensitivity;
    if (name == verticalAxis) return moved_.y * kPerPixel * verticalSensitivity;
    return 0;
}

void TouchPad::onPointerDown(const PointerEvent& e) {
    // The first finger owns the pad until it lifts; others are ignored.
    if (finger_ < 0) finger_ = e.pointerId;
}

void TouchPad::onDrag(const PointerEvent& e) {
    if (e.pointerId != finger_) return;
    uint64_t now = runtime().time().frameCount();
    // Several drags in one frame add up: 3 and 4 pixels at sensitivity 1 read as 0.7.
    if (movedFrame_ != now) moved_ = Vec2(0);
    movedFrame_ = now;
    moved_ += e.delta;
}

void TouchPad::onPointerUp(const PointerEvent& e) {
    if (e.pointerId == finger_) finger_ = -1;
}

void TouchPad::onDisable() {
    finger_ = -1;
    moved_ = Vec2(0);
}

float virtualAxis(Runtime& rt, std::string_view name) {
    std::vector<TouchPad*> pads;
    rt.findObjectsOfType(pads);
    // Once a pad is found the input system is not asked, even if that pad is disabled.
    if (pads.empty()) {
        const Input* in = rt.system<Input>();
        return in ? in->getAxis(name) : 0;
    }
    float sum = 0;
    for (const TouchPad* p : pads)
        if (p->isActiveAndEnabled()) sum += p->axis(name);
    return sum;
}

void TouchPad::describe(TypeBuilder<TouchPad>& b) {
    GW_FIELD(b, horizontalSensitivity);
    GW_FIELD(b, verticalSensitivity);
    GW_FIELD(b, horizontalAxis);
    GW_FIELD(b, verticalAxis);
}

}  // namespace engine

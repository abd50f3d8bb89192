/*
 * Turns pointer events into button clicks, slider values and scrolled content. A press or release
 * changes a Selectable's tint; a click goes to Button::press, which records the event's calls in
 * the trace and then runs them. Slider maps the pointer into its own rectangle and passes the
 * fraction on as a value, and the fill and handle follow through their anchors. ScrollView moves
 * its content by anchoredPosition and then calls clampContent, which measures both rectangles in
 * the viewport's frame.
 */
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/pointer_event.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"

namespace engine {

// ---- Selectable, Button ----

void Selectable::setInteractable(bool on) {
    interactable = on;
    // Forgetting the press keeps the pressed tint from showing if the control is enabled again
    // before the pointer is released.
    if (!on) pressed_ = false;
    applyTint();
}

void Selectable::applyTint() {
    auto* g = getComponent<Graphic>();
    if (!g) return;
    g->tint = !interactable ? disabledTint : pressed_ ? pressedTint : Color{};
}

void Selectable::onPointerDown(const PointerEvent&) {
    pressed_ = true;
    applyTint();
}

void Selectable::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyTint();
}

namespace {
// Climbs from the object to its root, putting each parent's name in front: wheel under car under
// level gives "level/car/wheel". A null object gives an empty path.
std::string pathOf(const SceneObject* o) {
    std::string p;
    for (; o; o = o->parentObject()) p = p.empty() ? o->name() : o->name() + "/" + p;
    return p;
}

nlohmann::json argJson(const Value& v) {
    switch (kindOf(v)) {
        case ArgKind::Bool:
            return std::get<bool>(v);
        case ArgKind::Int:
            return std::get<int>(v);
        case ArgKind::Float:
            return std::get<float>(v);
        case ArgKind::String:
            return std::get<std::string>(v);
        case ArgKind::Object:
            return pathOf(std::get<Ref<SceneObject>>(v).get());
        default:
            return nullptr;
    }
}
}  // namespace

void Button::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    ++clicks_;
    // The trace shows what the click set off, so a scripted run can be read from outside.
    if (runtime().trace().enabled()) {
        // Collected before invoke(), while the targets are still as they were at the click; a call
        // may destroy or rename one of them.
        nlohmann::json calls = nlohmann::json::array();
        for (const EventCall& c : onClick.calls)
            calls.push_back({{"target", c.target ? pathOf(c.target.get()) : std::string("(gone)")},
                             {"call", c.component + "." + c.call},
                             {"arg", argJson(c.arg)}});
        runtime().trace().event("button_clicked", {{"path", pathOf(&object())}, {"calls", std::move(calls)}});
    }
    onClick.invoke();
}

void Button::onPointerClick(const PointerEvent&) { press(); }

// ---- Slider ----

float Slider::constrain(float v) const {
    // The limits may be given in either order, so they are sorted before the clamp. With limits 0
    // and 10, 12 becomes 10, and 2.5 becomes 3 when wholeNumbers is set.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValueWithoutNotify(float v) {
    value_ = constrain(v);
    updateVisuals();
}

void Slider::setValue(float v) {
    float old = value_;
    setValueWithoutNotify(v);
    // Compared after constraining, so dragging on past an end that is already reached tells the
    // listeners nothing.
    if (value_ != old) onValueChanged.invoke(Value(value_));
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : inverseLerp(minValue, maxValue, value_);
}

void Slider::updateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis =
        (direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom) ? 1 : 0;
    // At n = 0.25 a forward slider fills 0 to 0.25 with its handle at 0.25; a reversed one fills
    // 0.75 to 1 with its handle at 0.75.
    if (auto* f = fillRect.get()) {
        f->anchorMin[axis] = reverse ? 1 - n : 0;
        f->anchorMax[axis] = reverse ? 1 : n;
    }
    if (auto* h = handleRect.get()) h->anchorMin[axis] = h->anchorMax[axis] = reverse ? 1 - n : n;
}

void Slider::fromPointer(Vec2 screen) {
    auto* lr = getComponent<LayoutRect>();
    if (!lr || !interactable) return;
    Affine2 inv;
    Rect r = lr->rect();
    if (!lr->cachedWorld().inverse(inv)) return;
    Vec2 p = inv.apply(screen);
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float t =
        vertical ? (r.height > 0 ? (p.y - r.y) / r.height : 0) : (r.width > 0 ? (p.x - r.x) / r.width : 0);
    // Reversed sliders measure from the far end: a quarter of the way across gives 0.75. A
    // rectangle without size along the axis gives 0, or 1 after this flip.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    fromPointer(e.position);
}

void Slider::onDrag(const PointerEvent& e) { fromPointer(e.position); }

// ---- ScrollView ----

LayoutRect* ScrollView::viewRect() const {
    if (auto* v = viewport.get()) return v;
    return getComponent<LayoutRect>();
}

namespace {
// The content's rectangle in the viewport's frame, when the content is the viewport's child.
bool contentInView(LayoutRect& view, LayoutRect& content, Rect& v, Rect& c) {
    if (content.object().parentObject() != &view.object()) return false;
    v = view.rect();
    // Worked out afresh because scrollBy and onDrag change anchoredPosition just before
    // clampContent measures here.
    content.computeIn(v, view.cachedWorld());
    Rect own = content.cachedRect();
    // Without rotation or scale the content's own frame is a shift by its pivot position.
    const Affine2& cw = content.cachedWorld();
    Affine2 inv;
    if (!view.cachedWorld().inverse(inv)) return false;
    Vec2 lo = inv.apply(cw.apply({own.x, own.y}));
    Vec2 hi = inv.apply(cw.apply({own.xMax(), own.yMax()}));
    c = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}
}  // namespace

void ScrollView::clampContent() {
    LayoutRect* view = viewRect();
    LayoutRect* c = content.get();
    Rect v, r;
    if (!view || !c || !contentInView(*view, *c, v, r)) return;
    // For a view from 0 to 100, content from 20 to 320 is moved by -20, and content from -250 to
    // 50 by +50.
    Vec2 fix(0);
    // Content smaller than the view sits at the top-left; larger content leaves no gap at either end.
    if (r.width <= v.width)
        fix.x = v.x - r.x;
    else if (r.x > v.x)
        fix.x = v.x - r.x;
    else if (r.xMax() < v.xMax())
        fix.x = v.xMax() - r.xMax();
    // The vertical axis points up, so the top edge is yMax and short content is lined up there.
    if (r.height <= v.height)
        fix.y = v.yMax() - r.yMax();
    else if (r.yMax() < v.yMax())
        fix.y = v.yMax() - r.yMax();
    else if (r.y > v.y)
        fix.y = v.y - r.y;
    c->anchoredPosition += fix;
}

void ScrollView::scrollBy(Vec2 d) {
    LayoutRect* c = content.get();
    if (!c) return;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    c->anchoredPosition += d;
    clampContent();
}

Vec2 ScrollView::normalizedPosition() {
    LayoutRect* view = viewRect();
    LayoutRect* c = content.get();
    Rect v, r;
    if (!view || !c || !contentInView(*view, *c, v, r)) return Vec2(0);
    float sx = r.width - v.width, sy = r.height - v.height;
    // A view at 0 and 100 wide over content 300 wide at x = -50 gives 50 / 200 = 0.25. Vertically
    // 0 is the bottom and 1 the top; an axis with nothing to scroll gives 0.
    return {sx > 0 ? (v.x - r.x) / sx : 0, sy > 0 ? (v.y - r.y) / sy : 0};
}

void ScrollView::setNormalizedPosition(Vec2 n) {
    LayoutRect* view = viewRect();
    LayoutRect* c = content.get();
    Rect v, r;
    if (!view || !c || !contentInView(*view, *c, v, r)) return;
    float sx = std::max(r.width - v.width, 0.0f), sy = std::max(r.height - v.height, 0.0f);
    Vec2 want(v.x - clamp01(n.x) * sx, v.y - clamp01(n.y) * sy);
    c->anchoredPosition += want - Vec2(r.x, r.y);
    clampContent();
}

void ScrollView::onPointerDown(const PointerEvent&) {
    if (auto* c = content.get()) pressContentPos_ = c->anchoredPosition;
}

void ScrollView::onDrag(const PointerEvent& e) {
    LayoutRect* view = viewRect();
    LayoutRect* c = content.get();
    if (!view || !c) return;
    Affine2 inv;
    // Called for its effect, not its result: as in fromPointer and contentInView, rect() comes
    // before cachedWorld() is read.
    view->rect();
    if (!view->cachedWorld().inverse(inv)) return;
    // Measured from the press and not from the last event, so clamping at an end does not build up
    // an offset: moving the pointer back brings the content back with it.
    Vec2 moved = inv.applyVector(e.position - e.pressPosition);
    if (!horizontal) moved.x = 0;
    if (!vertical) moved.y = 0;
    c->anchoredPosition = pressContentPos_ + moved;
    clampContent();
    onDragged.invoke();
}

void Button::describe(TypeBuilder<Button>& b) {
    GW_FIELD(b, interactable);
    GW_FIELD(b, pressedTint);
    GW_FIELD(b, disabledTint);
    GW_FIELD(b, onClick);
    b.op("SetInteractable", &Button::setInteractable);
    b.op("Press", &Button::press);
}

void Slider::describe(TypeBuilder<Slider>& b) {
    GW_FIELD(b, interactable);
    GW_FIELD(b, minValue);
    GW_FIELD(b, maxValue);
    // The registered name "value" stands for initialValue, not for the live value_ that setValue
    // changes.
    b.field("value", &Slider::initialValue);
    GW_FIELD(b, wholeNumbers);
    GW_FIELD(b, direction);
    GW_FIELD(b, fillRect);
    GW_FIELD(b, handleRect);
    GW_FIELD(b, onValueChanged);
    b.op("SetValue", &Slider::setValue);
    b.op("SetInteractable", &Slider::setInteractable);
}

void ScrollView::describe(TypeBuilder<ScrollView>& b) {
    GW_FIELD(b, content);
    GW_FIELD(b, viewport);
    GW_FIELD(b, horizontal);
    GW_FIELD(b, vertical);
    GW_FIELD(b, scrollSensitivity);
    GW_FIELD(b, onPress);
    GW_FIELD(b, onDragged);
}

}  // namespace engine

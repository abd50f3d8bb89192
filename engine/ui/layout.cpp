/*
 * Turns anchors, pivots and sizes into rectangles and into maps from each rectangle's frame to
 * screen pixels. The root canvas gives the first frame, and computeIn derives a child's from its
 * parent's. The methods named cached read the stored result, while rect, worldCorners,
 * screenCenter and containsScreenPoint first recompute the chain of ancestors. Layout groups work
 * through the same fields: fit changes the group's sizeDelta before computeIn runs on it, arrange
 * then reads the computed rectangle and rewrites the children's fields, and the children must be
 * computed after that.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

// `out` must not be this same object, since x is still read after out.x is written; on failure it
// is left untouched. Scale 2 with t (10, 0) inverts to scale 0.5 with t (-5, 0).
bool Affine2::inverse(Affine2& out) const {
    float det = x.x * y.y - y.x * x.y;
    if (std::abs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    out.x = Vec2(y.y * inv, -x.y * inv);
    out.y = Vec2(-y.x * inv, x.x * inv);
    out.t = -(out.x * t.x + out.y * t.y);
    return true;
}

// ---- Canvas ----

float Canvas::scaleFor(const ScreenInfo& s) const {
    // Height alone sets the scale, so a wider screen shows more units across: with a reference
    // height of 1000, a 3000 x 1500 screen gives 1.5 and a frame of 2000 x 1000.
    return referenceResolution.y > 0 ? static_cast<float>(s.height) / referenceResolution.y : 1.0f;
}

void Canvas::frame(const ScreenInfo& s, Rect& rect, Affine2& world) const {
    float k = scaleFor(s);
    rect = Rect{0, 0, static_cast<float>(s.width) / k, static_cast<float>(s.height) / k};
    world = Affine2{Vec2(k, 0), Vec2(0, k), Vec2(0, 0)};
}

void Canvas::onEnable() {
    if (auto* ui = runtime().system<UiSystem>()) ui->addCanvas(this);
}

void Canvas::onDisable() {
    if (auto* ui = runtime().system<UiSystem>()) ui->removeCanvas(this);
}

ScreenInfo Canvas::screen() const {
    if (auto* rs = runtime().system<RenderSystem>()) return rs->screen();
    return ScreenInfo{};
}

// ---- LayoutRect ----

Vec2 LayoutRect::sizeIn(Vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }

// Inverse of sizeIn: anchors 0 to 1 in a parent 400 wide need a sizeDelta of -100 for a width of
// 300.
void LayoutRect::setSizeIn(Vec2 size, Vec2 parentSize) {
    sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

// Along x, with a parent from -200 to 200, anchors 0 and 0.5, pivot 0, position 10 and sizeDelta
// -20: the anchor box is -200 to 0, the size 180, the pivot lands at -190 and rect_ runs from 0 to
// 180.
void LayoutRect::computeIn(const Rect& parent, const Affine2& parentWorld) {
    Vec2 pMin(parent.x, parent.y), pSize(parent.width, parent.height);
    Vec2 aMin = pMin + anchorMin * pSize;
    Vec2 aMax = pMin + anchorMax * pSize;
    Vec2 size = (aMax - aMin) + sizeDelta;
    Vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
    // Kept relative to the pivot, so rotation and scale turn about it with no extra offset;
    // pivotPos alone carries the placement.
    rect_ = Rect{-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};

    // Rotation about z and scale from the transform, about the pivot.
    const Transform& t = transform();
    Vec3 s = t.localScale();
    float zDeg = t.localEulerAngles().z;
    float c = std::cos(zDeg * kDeg2Rad), sn = std::sin(zDeg * kDeg2Rad);
    Affine2 local{Vec2(c, sn) * s.x, Vec2(-sn, c) * s.y, pivotPos};
    world_ = parentWorld * local;
}

namespace {
// Looks strictly above `o`. A canvas with a frame above it is nested and does not restart from the
// screen.
bool hasFrameAbove(const SceneObject& o) {
    for (SceneObject* p = o.parentObject(); p; p = p->parentObject())
        if (p->getComponent<LayoutRect>() || p->getComponent<Canvas>()) return true;
    return false;
}

// The frame the children of `o` are laid out in: a root canvas's, a rectangle's, or (for an object with
// neither) its parent's; the screen in pixels when there is none at all.
void frameOf(SceneObject* o, Runtime& rt, Rect& rect, Affine2& world) {
    for (; o; o = o->parentObject()) {
        if (auto* r = o->getComponent<LayoutRect>()) {
            // rect() refreshes that rectangle and, through refreshChain, its ancestors, so it has
            // to run before cachedWorld() is read.
            rect = r->rect();
            world = r->cachedWorld();
            return;
        }
        if (auto* c = o->getComponent<Canvas>(); c && !hasFrameAbove(*o)) {
            c->frame(c->screen(), rect, world);
            return;
        }
    }
    ScreenInfo s;
    if (auto* rs = rt.system<RenderSystem>()) s = rs->screen();
    rect = Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    world = Affine2{};
}
}  // namespace

void LayoutRect::refreshChain() {
    // A rectangle on the root canvas's own object takes the whole canvas frame; its anchors, size
    // and transform are not used.
    if (auto* canvas = getComponent<Canvas>(); canvas && !hasFrameAbove(object())) {
        canvas->frame(canvas->screen(), rect_, world_);
        return;
    }
    Rect pr;
    Affine2 pw;
    frameOf(object().parentObject(), runtime(), pr, pw);
    computeIn(pr, pw);
}

std::array<Vec2, 4> LayoutRect::cachedCorners() const {
    const Rect& r = rect_;
    return {world_.apply({r.x, r.y}), world_.apply({r.x, r.yMax()}), world_.apply({r.xMax(), r.yMax()}),
            world_.apply({r.xMax(), r.y})};
}

std::array<Vec3, 4> LayoutRect::worldCorners() {
    refreshChain();
    auto c = cachedCorners();
    return {Vec3(c[0], 0), Vec3(c[1], 0), Vec3(c[2], 0), Vec3(c[3], 0)};
}

Rect LayoutRect::rect() {
    refreshChain();
    return rect_;
}

Vec2 LayoutRect::screenCenter() {
    refreshChain();
    return world_.apply({rect_.x + rect_.width * 0.5f, rect_.y + rect_.height * 0.5f});
}

bool LayoutRect::containsCached(Vec2 p) const {
    Affine2 inv;
    // The point is taken back into the rectangle's own frame, where a plain bounds test holds
    // under any rotation. A rectangle scaled to zero contains nothing.
    if (!world_.inverse(inv)) return false;
    return rect_.contains(inv.apply(p));
}

bool LayoutRect::containsScreenPoint(Vec2 p) {
    refreshChain();
    return containsCached(p);
}

// ---- layout groups ----

namespace {
// Active children with a layout rectangle, in order.
template <class F>
void forEachLaidOutChild(LayoutRect& self, F&& f) {
    for (Transform* ct : self.transform().children()) {
        SceneObject& c = ct->object();
        if (!c.activeSelf()) continue;
        if (auto* r = c.getComponent<LayoutRect>()) f(*r);
    }
}

// Puts a child's top-left corner at (left, -top) from the parent's top-left corner.
void placeTopLeft(LayoutRect& child, float left, float top, Vec2 size) {
    // Both anchors meet at the parent's top-left corner, so sizeDelta is the whole size. Left 10,
    // top 20, size 100 x 40 and a centred pivot give the position (60, -40); y is negative because
    // it points up.
    child.anchorMin = child.anchorMax = Vec2(0, 1);
    child.sizeDelta = size;
    child.anchoredPosition = Vec2(left + size.x * child.pivot.x, -(top + size.y * (1 - child.pivot.y)));
}

// Goes through the full size, so stretched anchors are allowed for and the other axis keeps its
// extent.
void fitAxis(LayoutRect& self, Vec2 parentSize, int axis, float extent) {
    Vec2 size = self.sizeIn(parentSize);
    size[axis] = extent;
    self.setSizeIn(size, parentSize);
}
}  // namespace

// Three children 40 high with spacing 5 and padding 10 above and below give 20 + 120 + 10 = 150.
// With no children the padding alone remains. sizeDelta.y counts as a child's height because
// arrange collapses its anchors to a point.
void VerticalLayoutGroup::fit(LayoutRect& self, Vec2 parentSize) {
    if (!fitContent) return;
    float h = padding.z + padding.w;
    int n = 0;
    forEachLaidOutChild(self, [&](LayoutRect& c) {
        h += c.sizeDelta.y;
        ++n;
    });
    if (n > 1) h += spacing * static_cast<float>(n - 1);
    fitAxis(self, parentSize, 1, h);
}

// Needs computeIn to have run on the group first. It overwrites the children's anchors and
// positions, so values set on them by hand do not last.
void VerticalLayoutGroup::arrange(LayoutRect& self) {
    const Rect& r = self.cachedRect();
    float y = padding.z;
    forEachLaidOutChild(self, [&](LayoutRect& c) {
        Vec2 size = c.sizeDelta;
        if (controlChildWidth) size.x = r.width - padding.x - padding.y;
        placeTopLeft(c, padding.x, y, size);
        y += size.y + spacing;
    });
}

void HorizontalLayoutGroup::fit(LayoutRect& self, Vec2 parentSize) {
    if (!fitContent) return;
    float w = padding.x + padding.y;
    int n = 0;
    forEachLaidOutChild(self, [&](LayoutRect& c) {
        w += c.sizeDelta.x;
        ++n;
    });
    if (n > 1) w += spacing * static_cast<float>(n - 1);
    fitAxis(self, parentSize, 0, w);
}

void HorizontalLayoutGroup::arrange(LayoutRect& self) {
    const Rect& r = self.cachedRect();
    float x = padding.x;
    forEachLaidOutChild(self, [&](LayoutRect& c) {
        Vec2 size = c.sizeDelta;
        if (controlChildHeight) size.y = r.height - padding.z - padding.w;
        placeTopLeft(c, x, padding.z, size);
        x += size.x + spacing;
    });
}

int GridLayoutGroup::columnsFor(float width) const {
    if (columns > 0) return columns;
    // n columns have only n - 1 gaps, so one spacing is added before dividing: width 320, cells of
    // 100 and spacing 10 give 330 / 110 = 3. The small term keeps rounding error from dropping a
    // column that just fits.
    float inner = width - padding.x - padding.y + spacing.x;
    return std::max(1, static_cast<int>(std::floor(inner / (cellSize.x + spacing.x) + 1e-4f)));
}

void GridLayoutGroup::fit(LayoutRect& self, Vec2 parentSize) {
    if (!fitContent) return;
    int n = 0;
    forEachLaidOutChild(self, [&](LayoutRect&) { ++n; });
    // The width comes from sizeIn because the group's own rectangle is not computed yet; it equals
    // the one arrange reads later, so both get the same column count.
    int cols = columnsFor(self.sizeIn(parentSize).x);
    // Rounds up: 7 children in 3 columns take 3 rows, and none take 0.
    int rows = (n + cols - 1) / cols;
    float h = padding.z + padding.w + static_cast<float>(rows) * cellSize.y +
              static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
    fitAxis(self, parentSize, 1, h);
}

void GridLayoutGroup::arrange(LayoutRect& self) {
    int cols = columnsFor(self.cachedRect().width);
    int i = 0;
    forEachLaidOutChild(self, [&](LayoutRect& c) {
        int col = i % cols, row = i / cols;
        placeTopLeft(c, padding.x + static_cast<float>(col) * (cellSize.x + spacing.x),
                     padding.z + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
        ++i;
    });
}

// The anchors are fractions of the parent, so they match the screen only if the parent covers it.
// A safe area from 100 to 1900 on a 2000 pixel width gives 0.05 and 0.95. The floor of 1 avoids
// dividing by zero.
void SafeArea::apply(LayoutRect& self, const ScreenInfo& s) const {
    float w = static_cast<float>(std::max(s.width, 1)), h = static_cast<float>(std::max(s.height, 1));
    self.anchorMin = Vec2(s.safeArea.x / w, s.safeArea.y / h);
    self.anchorMax = Vec2(s.safeArea.xMax() / w, s.safeArea.yMax() / h);
    self.anchoredPosition = Vec2(0);
    self.sizeDelta = Vec2(0);
}

void Canvas::describe(TypeBuilder<Canvas>& b) {
    GW_FIELD(b, referenceResolution).range(1, 16384);
    GW_FIELD(b, sortOrder);
}

void LayoutRect::describe(TypeBuilder<LayoutRect>& b) {
    GW_FIELD(b, anchorMin).range(0, 1);
    GW_FIELD(b, anchorMax).range(0, 1);
    // No range here: computeIn also works with a pivot outside the rectangle.
    GW_FIELD(b, pivot);
    GW_FIELD(b, anchoredPosition);
    GW_FIELD(b, sizeDelta);
}

void VerticalLayoutGroup::describe(TypeBuilder<VerticalLayoutGroup>& b) {
    GW_FIELD(b, padding);
    GW_FIELD(b, spacing).range(-1e4, 1e4);
    GW_FIELD(b, fitContent);
    GW_FIELD(b, controlChildWidth);
}

void HorizontalLayoutGroup::describe(TypeBuilder<HorizontalLayoutGroup>& b) {
    GW_FIELD(b, padding);
    GW_FIELD(b, spacing).range(-1e4, 1e4);
    GW_FIELD(b, fitContent);
    GW_FIELD(b, controlChildHeight);
}

void GridLayoutGroup::describe(TypeBuilder<GridLayoutGroup>& b) {
    GW_FIELD(b, padding);
    GW_FIELD(b, cellSize).range(0, 1e4);
    GW_FIELD(b, spacing).range(0, 1e4);
    GW_FIELD(b, columns).range(0, 1000);
    GW_FIELD(b, fitContent);
}

}  // namespace engine

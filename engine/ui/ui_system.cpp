/*
 * Flattens the enabled root canvases into a list of graphics in paint order, each with a clip
 * rectangle, and uses that list both to find what a pointer touches and to draw. layout() rebuilds
 * the list by walking each hierarchy with visit(), and raycast() reads it backwards, so what is
 * painted last is hit first. input() turns the mouse, touches, the pad and the wheel into hooks on
 * components, laying out at most once per call, and draw() lays out again before painting. Entries
 * hold raw pointers and are renewed by each layout; presses, hover and focus outlive it and are
 * kept as Ref.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"

namespace engine {

// The lifetime token is kept as a weak pointer: it tells the destructor whether the renderer still
// exists without keeping it alive.
UiSystem::UiSystem(RenderSystem& rs) : rs_(rs), rsAlive_(rs.lifetimeToken()) {
    rs_.addPass(this);
    presses_.reserve(10);
}

UiSystem::~UiSystem() {
    // The runtime may tear its systems down in either order.
    if (!rsAlive_.expired()) rs_.removePass(this);
}

namespace {
// Components that only draw or lay out; an object with nothing else does not handle pointers.
bool isPassive(const Component* c) {
    // The casts match subclasses too, so a Text passes as a Graphic. A new purely visual component
    // that derives from none of these types must be added here, or its object would take presses
    // meant for an ancestor.
    return dynamic_cast<const LayoutRect*>(c) || dynamic_cast<const Graphic*>(c) ||
           dynamic_cast<const LayoutGroup*>(c) || dynamic_cast<const Canvas*>(c) ||
           dynamic_cast<const SafeArea*>(c);
}

bool isHandler(const SceneObject& o) {
    for (auto& c : o.components())
        if (c->enabled() && !isPassive(c.get())) return true;
    return false;
}

// The smallest upright box around the four corners. All four are compared because rotation can
// make any of them the lowest: a 10 by 10 square turned by 45 degrees gives a box about 14.1 wide.
// Needs corners already computed by computeIn().
Rect boundsOf(const LayoutRect& r) {
    auto c = r.cachedCorners();
    Vec2 lo = c[0], hi = c[0];
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Rectangles that do not meet give a size of zero, never a negative one: x ranges 0 to 10 and 20
// to 30 give x0 = 20, x1 = 10 and a width of 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}
}  // namespace

// A canvas already listed is ignored, so one that registers itself and is also found by the search
// in layout() is not drawn twice.
void UiSystem::addCanvas(Canvas* c) {
    if (std::find(enabledCanvases_.begin(), enabledCanvases_.end(), c) == enabledCanvases_.end())
        enabledCanvases_.push_back(c);
}

void UiSystem::removeCanvas(Canvas* c) { std::erase(enabledCanvases_, c); }

void UiSystem::prepare(SceneObject& o) {
    for (auto& c : o.components())
        if (auto* img = dynamic_cast<Image*>(c.get()); img && !img->sprite.empty())
            rs_.texture(o.runtime(), img->sprite);
}

// The list holds raw pointers, so a canvas must leave it before its memory goes. Removing one that
// is not listed does nothing.
void UiSystem::componentDestroyed(Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) removeCanvas(canvas);
}

void UiSystem::layout(Runtime& rt) {
    rt_ = &rt;
    screen_ = rs_.screen();
    canvases_.clear();
    entries_.clear();
    clips_.clear();
    // canvases_ serves as scratch space for this one search; after it, canvases arrive only
    // through addCanvas().
    if (!searchedCanvases_) {
        searchedCanvases_ = true;
        rt.findObjectsOfType<Canvas>(canvases_);
        for (Canvas* c : canvases_)
            if (c->enabled()) addCanvas(c);
        canvases_.clear();
    }
    // Works on a copy, so filtering and sorting leave the registration list as it is.
    canvases_.assign(enabledCanvases_.begin(), enabledCanvases_.end());
    // Root canvases only; nested ones are drawn with their parent.
    std::erase_if(canvases_, [](Canvas* c) {
        // The walk upwards does not ask whether the ancestor canvas is enabled, so a canvas below
        // a disabled one is not treated as a root either.
        if (!c->enabled() || !c->object().activeInHierarchy()) return true;
        for (SceneObject* p = c->object().parentObject(); p; p = p->parentObject())
            if (p->getComponent<Canvas>()) return true;
        return false;
    });
    // By sort order, ties in creation order. Insertion sort: stable, and no scratch memory.
    auto before = [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder
                                            : a->object().serial() < b->object().serial();
    };
    // Sort orders 2, 0, 1 become 0, 2, 1 and then 0, 1, 2. The inner loop stops at the first
    // neighbour that is already in order, so a sorted list costs one comparison per canvas.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && before(canvases_[j], canvases_[j - 1]); --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    for (Canvas* c : canvases_) {
        Rect r;
        Affine2 w;
        c->frame(screen_, r, w);
        // A root canvas's own rectangle is the whole screen.
        if (auto* lr = c->getComponent<LayoutRect>()) {
            // Written on every layout, so values set elsewhere on a root canvas are overwritten
            // before visit() computes its rectangle.
            lr->anchorMin = Vec2(0);
            lr->anchorMax = Vec2(1);
            lr->anchoredPosition = Vec2(0);
            lr->sizeDelta = Vec2(0);
        }
        visit(c->object(), r, w, -1);
    }
}

// Records an object before its children, so children paint over their parent and later siblings
// over earlier ones. An inactive object drops its whole subtree. One without a LayoutRect records
// nothing of its own and passes its parent's frame and clip on to its children.
void UiSystem::visit(SceneObject& o, const Rect& parentRect, const Affine2& parentWorld, int clip) {
    if (!o.activeInHierarchy()) return;
    Rect rect = parentRect;
    Affine2 world = parentWorld;
    LayoutRect* lr = o.getComponent<LayoutRect>();
    if (lr) {
        // The order matters: the safe area and fit() get the rectangle before computeIn() reads
        // it, and arrange() runs on the computed result but before the children are visited, so
        // they are computed from what it set.
        if (auto* sa = o.getComponent<SafeArea>(); sa && sa->enabled()) sa->apply(*lr, screen_);
        LayoutGroup* group = o.getComponent<LayoutGroup>();
        if (group && group->enabled()) group->fit(*lr, Vec2(parentRect.width, parentRect.height));
        lr->computeIn(parentRect, parentWorld);
        if (group && group->enabled()) group->arrange(*lr);
        rect = lr->cachedRect();
        world = lr->cachedWorld();
    }
    if (lr) {
        if (auto* sel = o.getComponent<Selectable>(); sel && sel->enabled()) sel->applyTint();
        // These entries take the clip handed down from above, so a scroll view's own graphics are
        // not cut by the clip it adds below for its children.
        for (auto& c : o.components())
            if (auto* g = c->as<Graphic>(); g && g->enabled()) entries_.push_back({g, lr, clip});
        ScrollView* sv = o.getComponent<ScrollView>();
        if (sv && !sv->enabled()) sv = nullptr;
        if (sv) {
            LayoutRect* view = sv->viewRect();
            // The viewport is this object or one of its children; clip from here either way.
            if (view == lr) {
                Rect b = boundsOf(*lr);
                // Nested viewports intersect, so an inner list never shows outside the outer one.
                // Entries refer to clips by index because the vector may reallocate as it grows.
                clips_.push_back(clip >= 0 ? intersect(clips_[static_cast<size_t>(clip)], b) : b);
                clip = static_cast<int>(clips_.size()) - 1;
            }
        }
        for (Transform* ct : o.transform().children()) {
            SceneObject& child = ct->object();
            // A viewport that is a child of its scroll view clips what is inside it.
            int childClip = clip;
            if (sv && sv->viewport.get() && &sv->viewport->object() == &child) {
                auto* vr = child.getComponent<LayoutRect>();
                if (vr) {
                    // Computed ahead of the child's own visit because the clip must exist before
                    // the child and its contents are recorded with it.
                    vr->computeIn(rect, world);
                    Rect b = boundsOf(*vr);
                    clips_.push_back(clip >= 0 ? intersect(clips_[static_cast<size_t>(clip)], b) : b);
                    childClip = static_cast<int>(clips_.size()) - 1;
                }
            }
            visit(child, rect, world, childClip);
        }
        return;
    }
    for (Transform* ct : o.transform().children()) visit(ct->object(), rect, world, clip);
}

SceneObject* UiSystem::raycast(Vec2 p) const {
    for (size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        // The active state is checked again here because handlers may have switched objects off
        // since the list was built.
        if (!e.graphic->raycastTarget || !e.graphic->isActiveAndEnabled()) continue;
        if (e.clip >= 0 && !clips_[static_cast<size_t>(e.clip)].contains(p)) continue;
        if (e.rect->containsCached(p)) return &e.graphic->object();
    }
    return nullptr;
}

// Finds the nearest handler at or above the hit, then checks from there up to the root for a
// switched-off widget. A press on a button's label therefore goes to the button. With no handler
// on the way the hit object itself is the target, so a plain picture still blocks what lies
// beneath it. A null hit gives null.
SceneObject* UiSystem::handlerFor(SceneObject* hit) const {
    SceneObject* target = nullptr;
    for (SceneObject* o = hit; o; o = o->parentObject())
        if (isHandler(*o)) {
            target = o;
            break;
        }
    if (!target) target = hit;
    // Nothing under a switched-off widget answers, the widget included.
    for (SceneObject* o = target; o; o = o->parentObject())
        if (auto* s = o->getComponent<Selectable>(); s && s->enabled() && !s->interactable) return nullptr;
    return target;
}

SceneObject* UiSystem::pointerTarget(Vec2 p) const { return handlerFor(raycast(p)); }

SceneObject* UiSystem::listUnder(Vec2 p) const {
    for (SceneObject* o = raycast(p); o; o = o->parentObject())
        if (auto* sv = o->getComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) return o;
    return nullptr;
}

void UiSystem::deliver(SceneObject& o, void (Component::*hook)(const PointerEvent&), const PointerEvent& e) {
    // By index: a handler may add components.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->isActiveAndEnabled()) (c->*hook)(e);
        // A handler may close its own panel; the remaining components then do not hear of the
        // event.
        if (!o.activeInHierarchy()) break;
    }
}

// The pointer is good only until presses_ is next added to or erased from.
UiSystem::Press* UiSystem::findPress(int finger) {
    for (auto& p : presses_)
        if (p.finger == finger) return &p;
    return nullptr;
}

void UiSystem::focusCandidates(std::vector<SceneObject*>& out) const {
    out.clear();
    for (const Entry& e : entries_) {
        SceneObject* o = handlerFor(&e.graphic->object());
        if (!o || !o->activeInHierarchy()) continue;
        auto* s = o->getComponent<Selectable>();
        if (!s || !s->enabled() || !s->interactable) continue;
        auto* lr = o->getComponent<LayoutRect>();
        if (!lr) continue;
        const auto c = lr->cachedCorners();
        const Vec2 centre = (c[0] + c[2]) * 0.5f;
        // A button stays only if a hit test at its centre leads back to it, which drops covered
        // ones and those scrolled out of their clip.
        if (pointerTarget(centre) != o) continue;
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    }
}

namespace {
Vec2 cachedCentre(SceneObject& o) {
    auto* lr = o.getComponent<LayoutRect>();
    if (!lr) return Vec2(0);
    const auto c = lr->cachedCorners();
    return (c[0] + c[2]) * 0.5f;
}
}  // namespace

// Needs a fresh layout while pad navigation is wanted. Otherwise it returns before reading any
// entries, so the caller may skip the layout.
void UiSystem::navigate(Input& in) {
    const bool wanted = padNavigation_ && in.padsConnected() > 0 && in.padInUse();
    if (!wanted) {
        focusShown_ = false;
        autoFocus_ = true;
        // Without this release the virtual finger would stay down after the player leaves the pad.
        if (padPressing_) {
            in.feedPadTouch(kPadFinger, padPressAt_, false);
            padPressing_ = false;
        }
        return;
    }
    focusCandidates(candidates_);
    SceneObject* f = focus_.get();
    // Until the player moves it, the focus follows the screen as it settles (a popup sliding in).
    if (!f || autoFocus_ || std::find(candidates_.begin(), candidates_.end(), f) == candidates_.end()) {
        // A focus that has vanished or been covered turns automatic choice back on, so a newly
        // opened screen gets its own pick.
        autoFocus_ = true;
        // The button nearest the middle of the screen: a screen's or a popup's main choice sits there,
        // the bars of small buttons at its edges.
        f = nullptr;
        float best = 0;
        const Vec2 middle(static_cast<float>(screen_.width) * 0.5f,
                          static_cast<float>(screen_.height) * 0.5f);
        for (SceneObject* o : candidates_) {
            const Vec2 d = cachedCentre(*o) - middle;
            // Squared distance is enough for comparing. On a 1280 by 720 screen, a centre at (400,
            // 300) gives 61200 and one at (640, 200) gives 25600, so the second is chosen.
            const float dist = d.x * d.x + d.y * d.y;
            if (!f || dist < best) {
                f = o;
                best = dist;
            }
        }
        focus_ = f;
    }
    focusShown_ = f != nullptr;
    // One step per push: the D-pad's press, or the stick leaving its rest.
    Vec2 dir(0);
    if (in.getPadButtonDown(PadButton::DPadUp)) dir = {0, 1};
    if (in.getPadButtonDown(PadButton::DPadDown)) dir = {0, -1};
    if (in.getPadButtonDown(PadButton::DPadLeft)) dir = {-1, 0};
    if (in.getPadButtonDown(PadButton::DPadRight)) dir = {1, 0};
    const Vec2 stick(in.padAxis(PadAxis::LeftX), in.padAxis(PadAxis::LeftY));
    const float push = std::max(std::abs(stick.x), std::abs(stick.y));
    // Two thresholds keep a stick wobbling around 0.6 from stepping repeatedly: it must fall below
    // 0.3 before it counts again. A D-pad press in the same frame decides the direction, but the
    // stick's push is still used up.
    if (push > 0.6f && stickAtRest_) {
        stickAtRest_ = false;
        if (dir == Vec2(0))
            dir = std::abs(stick.x) > std::abs(stick.y) ? Vec2(stick.x > 0 ? 1.0f : -1.0f, 0)
                                                        : Vec2(0, stick.y > 0 ? 1.0f : -1.0f);
    } else if (push < 0.3f) {
        stickAtRest_ = true;
    }
    if (f && dir != Vec2(0)) {
        const Vec2 from = cachedCentre(*f);
        SceneObject* next = nullptr;
        float bestScore = 0;
        for (SceneObject* o : candidates_) {
            if (o == f) continue;
            const Vec2 d = cachedCentre(*o) - from;
            const float along = d.x * dir.x + d.y * dir.y;
            // Skips buttons behind the focus or level with it.
            if (along <= 1) continue;
            const float across = std::abs(d.x * dir.y - d.y * dir.x);
            // Straight ahead wins over nearer ones far to the side.
            const float score = along + 2.5f * across;
            if (!next || score < bestScore) {
                next = o;
                bestScore = score;
            }
        }
        if (next) focus_ = f = next;
        // Any push ends the automatic choice, even when no button lies that way.
        autoFocus_ = false;
    }
    if (f && in.getPadButtonDown(PadButton::A) && !padPressing_) {
        // The point is remembered so the release lands where the press did, even if the focus
        // moves meanwhile. The touch loop in input() has already run, so this tap is routed on a
        // later call at the earliest.
        padPressAt_ = cachedCentre(*f);
        in.feedPadTouch(kPadFinger, padPressAt_, true);
        padPressing_ = true;
    }
    if (padPressing_ && !in.getPadButton(PadButton::A)) {
        in.feedPadTouch(kPadFinger, padPressAt_, false);
        padPressing_ = false;
    }
}

void UiSystem::input(Runtime& rt) {
    auto* in = rt.system<Input>();
    if (!in) return;
    bool laidOut = false;
    // Hover: enter and exit follow the mouse (only when it moves, so a still mouse costs nothing).
    if (Vec2 m = in->mousePosition(); m != lastMouse_) {
        lastMouse_ = m;
        layout(rt);
        laidOut = true;
        SceneObject* over = pointerTarget(m);
        // Handlers are compared, not graphics, so moving between a button's label and its picture
        // sends nothing.
        if (over != hovered_.get()) {
            PointerEvent e;
            e.position = m;
            if (SceneObject* old = hovered_.get()) deliver(*old, &Component::onPointerExit, e);
            hovered_ = over;
            if (over) deliver(*over, &Component::onPointerEnter, e);
        }
    }
    for (const Touch& t : in->touches()) {
        // A resting finger sends no events, so a component that acts while held must keep its own
        // state between down and up.
        if (t.phase == TouchPhase::Stationary) continue;
        if (!laidOut) {
            layout(rt);
            laidOut = true;
        }
        PointerEvent e;
        e.pointerId = t.fingerId;
        e.position = t.position;
        e.delta = t.deltaPosition;
        Press* p = findPress(t.fingerId);
        // Keeps at most one press per finger: a movement or lift without a recorded press is
        // ignored, and a new touch replaces an old record.
        if (t.phase == TouchPhase::Began || !p) {
            if (t.phase != TouchPhase::Began) continue;
            if (p) std::erase_if(presses_, [&](const Press& q) { return q.finger == t.fingerId; });
            SceneObject* target = pointerTarget(t.position);
            // A switched-off widget in a list (a locked level) answers nothing, but a finger put down on
            // it still drags the list.
            if (!target) target = listUnder(t.position);
            // Recorded even without a target, so a finger that went down on nothing presses
            // nothing when it slides onto a widget.
            presses_.push_back({t.fingerId, target, t.position, t.position, false, false});
            if (!target) continue;
            // The list under the finger hears of the press first, so a scroll of its own stops before
            // the press picks what lies there.
            for (SceneObject* a = target; a; a = a->parentObject())
                if (auto* sv = a->getComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) {
                    sv->pressedInside();
                    break;
                }
            if (!target->activeInHierarchy()) continue;
            e.pressPosition = t.position;
            e.pressed = target;
            deliver(*target, &Component::onPointerDown, e);
            continue;
        }
        e.pressPosition = p->pressPos;
        e.pressed = p->target;
        // Measured from the last routed position. With a threshold of 10, three moves of 4 pixels
        // in one direction give a single onDrag on the third, with a delta of 4, not 12.
        e.delta = t.position - p->lastPos;
        p->lastPos = t.position;
        SceneObject* target = p->target.get();
        if (t.phase == TouchPhase::Moved && target) {
            if (!p->dragging && glm::length(t.position - p->pressPos) >= dragThreshold) {
                p->dragging = true;
                // A drag that starts on a button inside a scroll view scrolls it instead.
                if (target->getComponent<Button>() && !target->getComponent<ScrollView>()) {
                    // The nearest active scroll view above takes over the press: the button gets
                    // its onPointerUp, the view an onPointerDown and then this same movement as a
                    // drag. The cancelled flag later suppresses the click.
                    for (SceneObject* a = target->parentObject(); a; a = a->parentObject())
                        if (auto* sv = a->getComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) {
                            e.dragging = false;
                            deliver(*target, &Component::onPointerUp, e);
                            p->target = a;
                            p->cancelled = true;
                            target = a;
                            e.pressed = a;
                            deliver(*a, &Component::onPointerDown, e);
                            break;
                        }
                }
            }
            e.dragging = p->dragging;
            if (p->dragging && target) deliver(*target, &Component::onDrag, e);
            continue;
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Copied because erasing the record invalidates p.
            Press done = *p;
            std::erase_if(presses_, [&](const Press& q) { return q.finger == t.fingerId; });
            if (!target) continue;
            e.dragging = done.dragging;
            deliver(*target, &Component::onPointerUp, e);
            // The target must survive its own onPointerUp and still be under the finger. Dragging
            // alone does not rule out a click, but a cancelled touch or a press handed to a scroll
            // view does.
            if (t.phase == TouchPhase::Ended && !done.cancelled && target->activeInHierarchy() &&
                pointerTarget(t.position) == target)
                deliver(*target, &Component::onPointerClick, e);
        }
    }
    if (padNavigation_ && in->padsConnected() > 0) {
        if (!laidOut) layout(rt);
        laidOut = true;
        navigate(*in);
    } else {
        navigate(*in);  // lets go of a tap in progress and hides the focus
    }
    // The wheel scrolls the scroll view under the mouse.
    float wheel = in->getAxis("Mouse ScrollWheel");
    if (wheel != 0) {
        if (!laidOut) layout(rt);
        for (SceneObject* o = raycast(in->mousePosition()); o; o = o->parentObject())
            if (auto* sv = o->getComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) {
                sv->scrollBy(Vec2(0, -wheel * 10 * sv->scrollSensitivity));
                break;
            }
    }
}

void UiSystem::draw(Runtime& rt, RenderSystem& rs) {
    layout(rt);
    batch_.clear();
    // No entry has clip -2, so the first one always sets the batch's clip, even when it is -1 for
    // none.
    int clip = -2;
    for (const Entry& e : entries_) {
        if (e.clip != clip) {
            clip = e.clip;
            batch_.setClip(clip >= 0 ? &clips_[static_cast<size_t>(clip)] : nullptr);
        }
        e.graphic->paint(batch_, rs, *e.rect);
    }
    // Cleared so the focus frame is not cut by the last entry's clip.
    batch_.setClip(nullptr);
    if (SceneObject* f = padFocus())
        if (auto* lr = f->getComponent<LayoutRect>()) {
            // A frame just outside the focused button, light with a dark edge so it reads on any colour.
            const auto c = lr->cachedCorners();
            const Vec2 lo = c[0], hi = c[2];
            const UiSprite sp = rs.solidSprite();
            const Vec2 uv[4] = {sp.at({0.5f, 0.5f}), sp.at({0.5f, 0.5f}), sp.at({0.5f, 0.5f}),
                                sp.at({0.5f, 0.5f})};
            auto bar = [&](Vec2 a, Vec2 b, Color col) {
                const Vec2 p[4] = {a, {a.x, b.y}, b, {b.x, a.y}};
                batch_.quad(sp.texture, p, uv, col);
            };
            auto frame = [&](float out, float width, Color col) {
                const Vec2 l = lo - Vec2(out), h = hi + Vec2(out);
                bar(l, {h.x, l.y + width}, col);
                bar({l.x, h.y - width}, h, col);
                bar(l, {l.x + width, h.y}, col);
                bar({h.x - width, l.y}, h, col);
            };
            // The dark frame covers 9 pixels outward from the edge. The yellow one, drawn over it,
            // runs from 7 to 2 pixels out, leaving 2 dark pixels on either side.
            frame(9, 9, Color{0.1f, 0.1f, 0.1f, 0.9f});
            frame(7, 5, Color{1.0f, 0.85f, 0.1f, 1.0f});
        }
    rs.backend().drawUi(batch_);
}

namespace ui {
bool screenCenterOf(SceneObject& o, Vec2& out) {
    auto* lr = o.getComponent<LayoutRect>();
    if (!lr) return false;
    out = lr->screenCenter();
    return true;
}
}  // namespace ui

}  // namespace engine

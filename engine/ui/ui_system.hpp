#pragma once
// The UI's runtime part: lays out every canvas, routes touches (the mouse is finger 0) to the topmost
// raycast target, and draws the canvases as the last render pass.
//
// Routing: a press goes to the object of the topmost active raycast target under it, or to its nearest
// ancestor that is a handler when the target is only a picture or a label (objects holding nothing but
// layout rectangles, images, texts and layout groups are not handlers). Every enabled component of that
// object gets onPointerDown, then onDrag for each movement once the finger has moved past dragThreshold,
// then onPointerUp, then onPointerClick if the finger lifts over the same object. An object whose
// Selectable is not interactable gets nothing, and neither does anything under it.
#include <memory>
#include <vector>

#include "engine/core/system.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/pointer_event.hpp"

namespace engine {

class Canvas;
class Graphic;
class Input;
class LayoutRect;
class Registry;
class SceneObject;

class UiSystem : public System, public RenderPass {
  public:
    // Registers itself as the UI pass of `rs`, which must outlive it (add the RenderSystem first).
    explicit UiSystem(RenderSystem& rs);
    ~UiSystem() override;

    float dragThreshold = 10;  // pixels

    // Lays out every active canvas now (it also happens before routing and before drawing).
    void layout(Runtime& rt);
    // The topmost raycast target under a screen point, from the last layout; null over nothing.
    SceneObject* raycast(Vec2 screenPoint) const;
    // The object a press there would go to (see above); null when nothing or a non-interactable one.
    SceneObject* pointerTarget(Vec2 screenPoint) const;
    // The innermost active scroll view under a screen point, or null.
    SceneObject* listUnder(Vec2 screenPoint) const;

    RenderSystem& renderSystem() { return rs_; }

    // Pad menus. While on and a pad is in use, the D-pad and the left stick move a focus among the
    // buttons a tap could reach now (covered ones are skipped, so an open popup keeps the focus inside
    // it), a frame is drawn around the focused one, and A taps it (held, it holds a hold button). The
    // game turns it off where the pad drives instead.
    void setPadNavigation(bool on) { padNavigation_ = on; }
    bool padNavigation() const { return padNavigation_; }
    // The focused object while the focus shows; null otherwise.
    SceneObject* padFocus() const { return focusShown_ ? focus_.get() : nullptr; }
    // The finger A taps with (beyond the real fingers' 0..9).
    static constexpr int kPadFinger = 10;

    // Canvases register while enabled (Canvas does it); those enabled before this system existed are
    // found by one search at the first layout.
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    const UiBatch& batch() const { return batch_; }

    // System
    void input(Runtime& rt) override;
    void componentDestroyed(Component& c) override;
    // An image's picture is loaded as its object is built, not at its first draw: a menu shown later
    // (its objects inactive until then) loads nothing when it opens.
    void prepare(SceneObject& o) override;
    // RenderPass
    int order() const override { return kUiPassOrder; }
    void draw(Runtime& rt, RenderSystem& rs) override;

  private:
    struct Entry {
        Graphic* graphic;
        LayoutRect* rect;
        int clip;  // index into clips_, or -1
    };
    struct Press {
        int finger;
        Ref<SceneObject> target;
        Vec2 pressPos, lastPos;
        bool dragging;
        bool cancelled;  // handed to a scroll view: no click
    };

    void visit(SceneObject& o, const Rect& parentRect, const Affine2& parentWorld, int clip);
    SceneObject* handlerFor(SceneObject* hit) const;
    void deliver(SceneObject& o, void (Component::*hook)(const PointerEvent&), const PointerEvent& e);
    Press* findPress(int finger);
    void navigate(Input& in);
    // Buttons a tap at their centre would reach, from the last layout.
    void focusCandidates(std::vector<SceneObject*>& out) const;

    RenderSystem& rs_;
    std::weak_ptr<void> rsAlive_;
    Runtime* rt_ = nullptr;
    ScreenInfo screen_;
    std::vector<Canvas*> enabledCanvases_;
    bool searchedCanvases_ = false;
    std::vector<Canvas*> canvases_;
    std::vector<Entry> entries_;
    std::vector<Rect> clips_;
    std::vector<Press> presses_;
    // The object under the mouse, for enter and exit notifications.
    Ref<SceneObject> hovered_;
    Vec2 lastMouse_{-1.0f, -1.0f};
    UiBatch batch_;
    bool padNavigation_ = true;
    bool focusShown_ = false;
    bool autoFocus_ = false;
    Ref<SceneObject> focus_;
    Vec2 padPressAt_{0};
    bool padPressing_ = false;
    bool stickAtRest_ = true;
    std::vector<SceneObject*> candidates_;
};

namespace ui {
// The screen-pixel centre of a UI object's rectangle; false when it has none.
bool screenCenterOf(SceneObject& o, Vec2& out);
}  // namespace ui

}  // namespace engine

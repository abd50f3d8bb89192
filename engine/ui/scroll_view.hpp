#pragma once
// A scroll view: dragging moves its content rectangle inside the viewport (its own rectangle unless one
// is set), clamped so the content never leaves a gap at the edges; what lies outside the viewport is
// clipped. A drag that starts on a button inside the content scrolls and cancels the button's click.
// `onPress` runs when a finger goes down anywhere on the view, its buttons included, and `onDragged` on
// every step of a drag: what moves the content by itself listens to stop.
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"

namespace engine {

class LayoutRect;

class ScrollView : public Component {
  public:
    static void describe(TypeBuilder<ScrollView>& b);
    Ref<LayoutRect> content;
    Ref<LayoutRect> viewport;
    bool horizontal = true;
    bool vertical = true;
    // Canvas units per wheel step.
    float scrollSensitivity = 40;
    EventList onPress;
    EventList onDragged;

    LayoutRect* viewRect() const;
    // 0..1 per axis: (0, 0) shows the bottom-left end of the content, (0, 1) the top-left.
    Vec2 normalizedPosition();
    void setNormalizedPosition(Vec2 p);
    // Moves the content by a distance in canvas units, then clamps it.
    void scrollBy(Vec2 d);
    // Clamps the content's position to the viewport.
    void clampContent();

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    // A finger went down on the view or on something inside it.
    void pressedInside() { onPress.invoke(); }

  private:
    Vec2 pressContentPos_{0};
};

}  // namespace engine

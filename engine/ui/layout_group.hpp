#pragma once
// Layout groups place their active children, in order, from the top-left of their rectangle. Each child
// keeps its own size unless the group controls that axis; fitContent grows the group's own rectangle
// along its main axis to hold the children (what a scroll list's content wants).
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_types.hpp"

namespace engine {

class LayoutRect;

class LayoutGroup : public Component {
  public:
    Vec4 padding{0, 0, 0, 0};  // left, right, top, bottom
    bool fitContent = false;

    // Resizes the group (fitContent) given its parent's size, before its own rectangle is computed.
    virtual void fit(LayoutRect& self, Vec2 parentSize) = 0;
    // Sets the children's anchors, positions and sizes inside the group's computed rectangle.
    virtual void arrange(LayoutRect& self) = 0;
};

class VerticalLayoutGroup : public LayoutGroup {
  public:
    static void describe(TypeBuilder<VerticalLayoutGroup>& b);
    float spacing = 0;
    bool controlChildWidth = false;
    void fit(LayoutRect& self, Vec2 parentSize) override;
    void arrange(LayoutRect& self) override;
};

class HorizontalLayoutGroup : public LayoutGroup {
  public:
    static void describe(TypeBuilder<HorizontalLayoutGroup>& b);
    float spacing = 0;
    bool controlChildHeight = false;
    void fit(LayoutRect& self, Vec2 parentSize) override;
    void arrange(LayoutRect& self) override;
};

class GridLayoutGroup : public LayoutGroup {
  public:
    static void describe(TypeBuilder<GridLayoutGroup>& b);
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    // Columns; 0 fits as many as the width holds.
    int columns = 0;
    int columnsFor(float width) const;
    void fit(LayoutRect& self, Vec2 parentSize) override;
    void arrange(LayoutRect& self) override;
};

// Keeps its rectangle on the screen's safe area (stretch anchors over the part the platform reports as
// unobstructed). Meant for a direct child of a canvas.
class SafeArea : public Component {
  public:
    void apply(LayoutRect& self, const ScreenInfo& screen) const;
};

}  // namespace engine

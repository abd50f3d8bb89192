#pragma once
// Layout rectangles: a UI object's rectangle inside its parent's, from anchors, pivot, anchored position
// and size. Units are canvas units (the canvas's reference resolution); world positions are screen pixels,
// origin bottom-left, y up. The object's transform adds rotation about z and scale about the pivot; its
// local position is not used (the anchored position is the position).
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_types.hpp"

namespace engine {

// A 2D affine map: p -> x * p.x + y * p.y + t.
struct Affine2 {
    Vec2 x{1, 0}, y{0, 1}, t{0, 0};
    Vec2 apply(Vec2 p) const { return x * p.x + y * p.y + t; }
    Vec2 applyVector(Vec2 v) const { return x * v.x + y * v.y; }
    Affine2 operator*(const Affine2& o) const { return {applyVector(o.x), applyVector(o.y), apply(o.t)}; }
    // False when the map is degenerate (a zero scale).
    bool inverse(Affine2& out) const;
};

class LayoutRect : public Component {
  public:
    static void describe(TypeBuilder<LayoutRect>& b);
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Recomputes this rectangle and its ancestors' from their current fields, then answers.
    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> worldCorners();
    // The rectangle in its own frame (origin at the pivot), canvas units.
    Rect rect();
    // The screen-pixel point of the rectangle's centre.
    Vec2 screenCenter();
    // Whether a screen point falls inside (honours rotation and scale).
    bool containsScreenPoint(Vec2 p);

    // Results of the last layout pass (UiSystem runs one before routing pointers and before drawing).
    const Rect& cachedRect() const { return rect_; }
    const Affine2& cachedWorld() const { return world_; }
    bool containsCached(Vec2 screenPoint) const;
    std::array<Vec2, 4> cachedCorners() const;

    // Places this rectangle in a parent rectangle (its own frame) whose frame maps to the screen by
    // `parentWorld`.
    void computeIn(const Rect& parentRect, const Affine2& parentWorld);
    // Size of the anchor box plus sizeDelta, for a parent rectangle of the given size.
    Vec2 sizeIn(Vec2 parentSize) const;
    // Sets sizeDelta so the rectangle is `size` wide and high inside a parent of `parentSize`.
    void setSizeIn(Vec2 size, Vec2 parentSize);

  private:
    // Recomputes from the canvas down to this rectangle (no layout groups).
    void refreshChain();

    Rect rect_{-50, -50, 100, 100};
    Affine2 world_;
};

}  // namespace engine

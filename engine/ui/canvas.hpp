#pragma once
// A screen-space canvas: the root of a UI tree. Its rectangle is the whole screen, measured in canvas
// units: the reference resolution scaled to the screen by matching the height (scale = screen height /
// reference height), so a 16:9 layout fills any 16:9 window and a wider window gains width.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/layout_rect.hpp"

namespace engine {

class Canvas : public Component {
  public:
    static void describe(TypeBuilder<Canvas>& b);
    Vec2 referenceResolution{1920, 1080};
    // Canvases draw in increasing order (ties in creation order); the last drawn is on top for pointers.
    int sortOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFor(const ScreenInfo& s) const;
    // The canvas's own rectangle (canvas units, origin bottom-left) and its map to the screen.
    void frame(const ScreenInfo& s, Rect& rect, Affine2& world) const;
    // The screen the runtime renders to (a default 1280x720 when it has no renderer).
    ScreenInfo screen() const;

    // The UI system keeps the enabled canvases, so a layout need not search the world for them.
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

#pragma once
// Something the UI draws on a layout rectangle: an image or a text.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Runtime;
class RenderSystem;
class UiBatch;
class LayoutRect;

class Graphic : public Component {
  public:
    Color color;
    // Pointer presses stop at the topmost raycast target under them.
    bool raycastTarget = true;

    // Multiplies the colour; set by a button's pressed and disabled looks.
    Color tint;

    virtual void paint(UiBatch& batch, RenderSystem& rs, const LayoutRect& rect) = 0;

  protected:
    Color drawColor() const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    }
};

}  // namespace engine

#pragma once
// A filled rectangle: a solid colour, a rounded rectangle (cornerRadius > 0) or a textured sprite, with an
// optional fill (horizontal, vertical or radial) for bars and clocks.
#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  public:
    static void describe(TypeBuilder<Image>& b);
    // An image under the assets folder ("textures/ui/coin.png"); empty draws the colour alone.
    std::string sprite;
    // Canvas units; 0 is a square corner. Ignored for sprites.
    float cornerRadius = 0;
    ImageType type = ImageType::Simple;  // "imageType" in content: "type" names the component there
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;

    void setFillAmount(float f) { fillAmount = clamp01(f); }
    void setColor(Color c) { color = c; }

    void paint(UiBatch& batch, RenderSystem& rs, const LayoutRect& rect) override;
};

}  // namespace engine

#pragma once
// A text in DejaVu Sans: size in canvas units, colour, nine-way alignment and word wrapping inside its
// rectangle (text that does not fit runs past the bottom; there is no best fit), an optional outline. Not a
// raycast target by default, so a label does not take the press from the button under it.
#include <string>

#include "engine/render/font.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    static void describe(TypeBuilder<Text>& b);
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
    // A text over a picture (the 3D view) carries an outline instead of a panel: the glyphs drawn in
    // `outlineColor`, `outlineWidth` canvas units around the text. 0 draws none.
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;

    void setText(std::string_view t) { text = t; }
    // Lines, widest line and height as drawn in the current rectangle (needs the renderer's font).
    TextExtent measure();

    void paint(UiBatch& batch, RenderSystem& rs, const LayoutRect& rect) override;
};

}  // namespace engine

#pragma once
// A TrueType font baked once into an atlas, with CPU-side metrics so text is measured and wrapped the
// same way with or without a GPU. Sizes are the pixel height from the lowest descender to the highest
// ascender (a line without its gap).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_types.hpp"

namespace engine {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Glyph {
    uint32_t codepoint = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, baked pixels, y up
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v = 0 at the top
    float advance = 0;                     // baked pixels
};

// Decodes one UTF-8 code point at `i` and moves past it; malformed bytes read as U+FFFD.
uint32_t nextCodepoint(std::string_view s, size_t& i);

class Font {
  public:
    static constexpr float kBakedSize = 48;

    // Reads and bakes a .ttf (printable ASCII and Latin-1). False with `err` set on failure.
    bool load(const std::string& path, std::string& err);
    bool loaded() const { return !glyphs_.empty(); }

    // The glyph for a code point, the fallback '?' for one not baked, null if the font is not loaded.
    const Glyph* glyph(uint32_t cp) const;
    float scale(float size) const { return size / kBakedSize; }
    float advance(uint32_t cp, float size) const;
    float ascent(float size) const { return ascent_ * scale(size); }
    float descent(float size) const { return descent_ * scale(size); }  // negative
    float lineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * scale(size); }
    // Width of a single line (newlines are not special here).
    float width(std::string_view text, float size) const;

    // White with the glyphs' coverage in alpha, rows from the top. Below the glyphs it also holds the
    // UI's shapes, so text and the panels behind it draw from one texture: a solid block and the disc
    // rounded rectangles are sliced from (kDiscRadius texels), each in a cell of its own whose edges
    // repeat the shape's, as a texture of its own would clamp them.
    const ImageData& atlas() const { return atlas_; }
    static constexpr int kAtlasSize = 1024, kShapesBand = 128, kDiscRadius = 32;
    // Atlas coordinates (v = 0 at the top): the disc's corners, and the middle of the solid block.
    static Vec2 discUv0() { return Vec2(kDiscX, kShapesY) / float(kAtlasSize); }
    static Vec2 discUv1() {
        return Vec2(kDiscX + 2 * kDiscRadius, kShapesY + 2 * kDiscRadius) / float(kAtlasSize);
    }
    static Vec2 solidUv() { return Vec2(kSolidX + 32, kShapesY + 32) / float(kAtlasSize); }

  private:
    // The shapes start at these texels, on a 64-texel grid, with kShapePad texels of their own edge
    // around them, so the coarser mip levels of each are made from its own texels alone.
    static constexpr int kShapesY = kAtlasSize - 64, kDiscX = 64, kSolidX = 192, kShapePad = 32;
    std::vector<uint8_t> ttf_;
    std::vector<Glyph> glyphs_;  // sorted by code point
    ImageData atlas_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

// Breaks text into lines: at newlines, and (when `wrap`) before a word that would cross maxWidth; a word
// wider than the line is broken between characters. Calls line(begin, end, width) for each line, the
// range excluding the break's space or newline. Allocates nothing.
template <class F>
void breakLines(const Font& font, std::string_view text, float size, float maxWidth, bool wrap, F&& line) {
    size_t lineBegin = 0, i = 0;
    float width = 0;
    size_t lastSpace = std::string_view::npos;  // index of the last space on this line
    float widthAtSpace = 0;
    while (i < text.size()) {
        size_t at = i;
        uint32_t cp = nextCodepoint(text, i);
        if (cp == '\n') {
            line(lineBegin, at, width);
            lineBegin = i;
            width = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        float adv = font.advance(cp, size);
        if (wrap && cp != ' ' && width + adv > maxWidth && at > lineBegin) {
            if (lastSpace != std::string_view::npos) {
                line(lineBegin, lastSpace, widthAtSpace);
                lineBegin = lastSpace + 1;
                width = font.width(text.substr(lineBegin, at - lineBegin), size);
            } else {
                line(lineBegin, at, width);
                lineBegin = at;
                width = 0;
            }
            lastSpace = std::string_view::npos;
        }
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        }
        width += adv;
    }
    line(lineBegin, text.size(), width);
}

struct TextExtent {
    int lines = 0;
    float width = 0;   // widest line
    float height = 0;  // lines * lineHeight * spacing
};
TextExtent measureText(const Font& font, std::string_view text, float size, float maxWidth, bool wrap,
                       float lineSpacing = 1);

}  // namespace engine

/*
 * Bakes a font file into one RGBA atlas and a table of glyph metrics at a fixed size, then
 * measures text from that table without touching the GPU. Font::load must succeed first; it fills
 * the sorted glyph table, the ascent, descent and gap, and the atlas pixels. Text then flows
 * through nextCodepoint, which turns bytes into code points, to glyph and advance, which scale the
 * baked numbers to the asked size.
 */
#include "engine/render/font.hpp"

#include "engine/render/image_io.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// Needs i < s.size(), since the lead byte is read straight away. Each path moves i by at least
// one, so callers' loops end.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(i);
    // The lead byte's top bits give the count of continuation bytes: 0xC3 >> 5 is 6, so one
    // follows.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Drops the length bits: for C3 A9 the mask 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            // Skipping just the lead byte lets the next call start at the byte after it, which may
            // begin a valid sequence.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool Font::load(const std::string& path, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot read the font";
        return false;
    }
    ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf_.empty() || !stbtt_InitFont(&info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0))) {
        err = path + ": not a TrueType font";
        return false;
    }
    float s = stbtt_ScaleForPixelHeight(&info, kBakedSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * s;
    descent_ = static_cast<float>(desc) * s;
    lineGap_ = static_cast<float>(gap) * s;

    constexpr int kW = kAtlasSize, kH = kAtlasSize;
    std::vector<uint8_t> alpha(static_cast<size_t>(kW) * kH);
    stbtt_pack_context pc;
    // The glyphs above the shapes' band.
    if (!stbtt_PackBegin(&pc, alpha.data(), kW, kH - kShapesBand, kW, 2, nullptr)) {
        err = path + ": cannot pack the atlas";
        return false;
    }
    // Ascending ranges keep glyphs_ sorted, which the binary search in glyph() relies on; codes
    // 127 to 159 fall between them and get the fallback.
    struct Range {
        int first, count;
    } ranges[] = {{32, 95}, {160, 96}};
    glyphs_.clear();
    for (auto r : ranges) {
        std::vector<stbtt_packedchar> pk(static_cast<size_t>(r.count));
        stbtt_PackFontRange(&pc, ttf_.data(), 0, kBakedSize, r.first, r.count, pk.data());
        for (int k = 0; k < r.count; ++k) {
            const auto& p = pk[static_cast<size_t>(k)];
            Glyph g;
            g.codepoint = static_cast<uint32_t>(r.first + k);
            g.x0 = p.xoff;
            g.x1 = p.xoff2;
            g.y0 = -p.yoff2;  // stb measures y down from the baseline
            g.y1 = -p.yoff;
            g.u0 = p.x0 / float(kW);
            g.u1 = p.x1 / float(kW);
            g.v0 = p.y0 / float(kH);
            g.v1 = p.y1 / float(kH);
            g.advance = p.xadvance;
            glyphs_.push_back(g);
        }
    }
    stbtt_PackEnd(&pc);

    // The shapes: each cell is filled by its shape, its border texels repeated out to the cell's edges.
    const ImageData disc = roundedCornerImage(kDiscRadius);
    const int side = 2 * kDiscRadius;
    // The clamp repeats the shape's border into the padding. With 32 texels of it the disc's cell
    // covers columns 32 to 159 and the solid's 160 to 287, so neither overwrites the other; rows
    // past the atlas's bottom are skipped.
    auto put = [&](int x0, int y0, int pad, auto&& alphaAt) {
        for (int y = y0 - pad; y < y0 + side + pad; ++y)
            for (int x = x0 - pad; x < x0 + side + pad; ++x) {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                alpha[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] =
                    alphaAt(std::clamp(x - x0, 0, side - 1), std::clamp(y - y0, 0, side - 1));
            }
    };
    put(kDiscX, kShapesY, kShapePad, [&](int x, int y) {
        return disc.pixels[(static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4 + 3];
    });
    put(kSolidX, kShapesY, kShapePad, [](int, int) { return uint8_t{255}; });

    atlas_.width = kW;
    atlas_.height = kH;
    atlas_.pixels.assign(static_cast<size_t>(kW) * kH * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i) atlas_.pixels[i * 4 + 3] = alpha[i];
    return true;
}

// The recursion ends because a failed lookup of '?' itself returns null. The pointer is into
// glyphs_, so a later load invalidates it.
const Glyph* Font::glyph(uint32_t cp) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp,
                               [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    if (it != glyphs_.end() && it->codepoint == cp) return &*it;
    if (cp != '?' && !glyphs_.empty()) return glyph('?');
    return nullptr;
}

float Font::advance(uint32_t cp, float size) const {
    const Glyph* g = glyph(cp);
    return g ? g->advance * scale(size) : 0;
}

float Font::width(std::string_view text, float size) const {
    float w = 0;
    for (size_t i = 0; i < text.size();) w += advance(nextCodepoint(text, i), size);
    return w;
}

// breakLines reports a line even for empty text, so an empty string measures one line high.
TextExtent measureText(const Font& font, std::string_view text, float size, float maxWidth, bool wrap,
                       float lineSpacing) {
    TextExtent e;
    breakLines(font, text, size, maxWidth, wrap, [&](size_t, size_t, float w) {
        ++e.lines;
        e.width = std::max(e.width, w);
    });
    e.height = static_cast<float>(e.lines) * font.lineHeight(size) * lineSpacing;
    return e;
}

}  // namespace engine

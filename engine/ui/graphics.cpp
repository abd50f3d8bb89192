/*
 * Turns images and texts into textured quads and fans for the UI batch. Both paint methods work in
 * the layout rectangle's own frame, using the rectangle and transform cached on it, so layout has
 * to come first; the emit helpers then map the points to the screen. Image picks a sprite and a
 * plain, rounded or radial shape and trims it by the fill amount. Text breaks its lines once to
 * count them and again for each drawing pass.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {
// An axis-aligned area of the rectangle's own frame, mapped to the screen. uvLo is the texture coordinate
// at the bottom-left corner, uvHi at the top-right.
void emitRect(UiBatch& b, TextureId tex, const Affine2& w, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color c) {
    // Callers rely on empty areas being dropped here: emitRounded passes zero-width or zero-height
    // strips when the corners meet.
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    const Vec2 p[4] = {w.apply(lo), w.apply({lo.x, hi.y}), w.apply(hi), w.apply({hi.x, lo.y})};
    const Vec2 uv[4] = {uvLo, {uvLo.x, uvHi.y}, uvHi, {uvHi.x, uvLo.y}};
    b.quad(tex, p, uv, c);
}

// Texture coordinate of a point of rectangle r (v = 0 at the top).
Vec2 uvAt(const Rect& r, Vec2 p) { return {(p.x - r.x) / r.width, 1 - (p.y - r.y) / r.height}; }

void emitRounded(UiBatch& b, const UiSprite& sp, const Affine2& w, Vec2 lo, Vec2 hi, float radius, Color c) {
    // The radius is held to half the shorter side so that corners cannot overlap. A 100 by 20 bar
    // with radius 14 gets rr = 10: the columns split at 10 and 90, the middle row has no height,
    // and six of the nine pieces are drawn.
    float rr = std::min({radius, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
    const float xs[4] = {lo.x, lo.x + rr, hi.x - rr, hi.x};
    const float ys[4] = {lo.y, lo.y + rr, hi.y - rr, hi.y};
    // The corners take the sprite's four quarters; the middle strips repeat the coordinate 0.5,
    // which stretches the sprite's centre line at any size.
    const float us[4] = {0, 0.5f, 0.5f, 1};
    const float vs[4] = {1, 0.5f, 0.5f, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            emitRect(b, sp.texture, w, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, sp.at({us[i], vs[j]}),
                     sp.at({us[i + 1], vs[j + 1]}), c);
}

// Where a ray from the centre at `deg` leaves the rectangle.
Vec2 edgePoint(const Rect& r, float deg) {
    Vec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    Vec2 d(std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad));
    // The ray meets a vertical side after tx and a horizontal one after ty, and the nearer hit is
    // the edge. A direction almost parallel to a side gets a huge distance, which avoids dividing
    // by nearly zero.
    float tx = std::abs(d.x) > 1e-6f ? r.width * 0.5f / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? r.height * 0.5f / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

void emitRadial(UiBatch& b, const UiSprite& sp, const Affine2& w, const Rect& r, int origin, bool clockwise,
                float amount, Color c) {
    if (amount <= 0) return;
    const float startDeg[4] = {270, 0, 90, 180};  // bottom, right, top, left
    float a0 = startDeg[std::clamp(origin, 0, 3)];
    // Angles grow counterclockwise from +x, so a clockwise fill has a negative sweep.
    float sweep = 360 * std::min(amount, 1.0f) * (clockwise ? -1.0f : 1.0f);
    // Points: the centre, the start, every corner the sweep passes, the end.
    Vec2 pts[8], uvs[8];
    // At most seven points are added: the centre, the start, four corners and the end.
    int n = 0;
    auto add = [&](Vec2 p) {
        pts[n] = w.apply(p);
        uvs[n] = sp.at(uvAt(r, p));
        ++n;
    };
    add({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    add(edgePoint(r, a0));
    float cornerDeg[4];
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // The corner angles follow the rectangle's proportions and are 45 degrees off the axes only
    // for a square.
    float base = std::atan2(hh, hw) * kRad2Deg;
    cornerDeg[0] = base;
    cornerDeg[1] = 180 - base;
    cornerDeg[2] = 180 + base;
    cornerDeg[3] = 360 - base;
    // Corners in sweep order: distance along the sweep from a0.
    float along[4];
    for (int k = 0; k < 4; ++k) {
        float d = clockwise ? a0 - cornerDeg[k] : cornerDeg[k] - a0;
        // On a square filled clockwise from the top (a0 = 90) by 0.25, the corners at 45, 135, 225
        // and 315 degrees lie 45, 315, 225 and 135 along. Only the first is under the sweep of 90,
        // so the fan runs centre, top middle, top-right corner, right middle.
        along[k] = repeat(d, 360);
    }
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + 4, [&](int x, int y) { return along[x] < along[y]; });
    // Strict bounds keep a corner that coincides with the start or the end from being added twice.
    for (int k : order)
        if (along[k] > 0 && along[k] < std::abs(sweep)) add(edgePoint(r, cornerDeg[k]));
    add(edgePoint(r, a0 + sweep));
    b.fan(sp.texture, pts, uvs, n, c);
}
}  // namespace

void Image::paint(UiBatch& batch, RenderSystem& rs, const LayoutRect& lr) {
    Color c = drawColor();
    if (c.a <= 0) return;
    const Rect& r = lr.cachedRect();
    const Affine2& w = lr.cachedWorld();
    bool rounded = sprite.empty() && cornerRadius > 0;
    const UiSprite sp = !sprite.empty() ? UiSprite{rs.texture(runtime(), sprite)}
                        : rounded       ? rs.roundedSprite()
                                        : rs.solidSprite();

    Vec2 lo(r.x, r.y), hi(r.xMax(), r.yMax());
    if (type == ImageType::Filled) {
        float f = clamp01(fillAmount);
        if (f <= 0) return;
        // Rounded images have no radial form; they fall through and fill horizontally instead.
        if (fillMethod == FillMethod::Radial360 && !rounded) {
            emitRadial(batch, sp, w, r, fillOrigin, fillClockwise, f, c);
            return;
        }
        if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Radial360) {
            // Origin 1 fills from the right, other values from the left: at x = 0, width 200 and
            // fill 0.25, origin 1 keeps 150 to 200.
            if (fillOrigin == 1)
                lo.x = hi.x - r.width * f;
            else
                hi.x = lo.x + r.width * f;
        } else {
            if (fillOrigin == 1)
                lo.y = hi.y - r.height * f;
            else
                hi.y = lo.y + r.height * f;
        }
    }
    // A rounded bar keeps round ends at any fill; a sprite is cut, not squeezed.
    if (rounded)
        emitRounded(batch, sp, w, lo, hi, cornerRadius, c);
    else
        emitRect(batch, sp.texture, w, lo, hi, sp.at(uvAt(r, lo)), sp.at(uvAt(r, hi)), c);
}

TextExtent Text::measure() {
    auto* rs = runtime().system<RenderSystem>();
    auto* lr = getComponent<LayoutRect>();
    if (!rs || !rs->font().loaded()) return {};
    // Without a layout rectangle the width is made so large that wrapping has practically no
    // effect.
    float width = lr ? lr->rect().width : 1e9f;
    return measureText(rs->font(), text, fontSize, width, wrap, lineSpacing);
}

void Text::paint(UiBatch& batch, RenderSystem& rs, const LayoutRect& lr) {
    Color c = drawColor();
    if (c.a <= 0 || text.empty()) return;
    const Font& font = rs.font();
    if (!font.loaded()) return;
    TextureId tex = rs.fontTexture();
    const Rect& r = lr.cachedRect();
    const Affine2& w = lr.cachedWorld();
    const float lh = font.lineHeight(fontSize) * lineSpacing;
    const float sc = font.scale(fontSize);

    int lines = 0;
    breakLines(font, text, fontSize, r.width, wrap, [&](size_t, size_t, float) { ++lines; });
    // The alignment value counts row by row, three columns to a row: 5 gives column 2 and row 1,
    // the middle right.
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float block = static_cast<float>(lines) * lh;
    // top is the upper edge of the whole block. Two lines of 20 centred in a height of 100 start
    // at y + 70, leaving 30 above and below.
    float top = row == 0 ? r.yMax() : row == 1 ? r.y + (r.height + block) * 0.5f : r.y + block;
    // The line gap sits below each line, so a single line is centred on its glyphs' full height.
    std::string_view s = text;
    auto emitGlyphs = [&](Vec2 offset, Color colour) {
        // The baseline restarts from top in each pass, so outline copies line up with the text.
        float base = top - font.ascent(fontSize);
        breakLines(font, s, fontSize, r.width, wrap, [&](size_t begin, size_t end, float lineWidth) {
            float pen = col == 0 ? r.x : col == 1 ? r.x + (r.width - lineWidth) * 0.5f : r.xMax() - lineWidth;
            pen += offset.x;
            const float y = base + offset.y;
            for (size_t i = begin; i < end;) {
                // nextCodepoint moves i forward, so a character without a glyph is skipped and
                // takes no width.
                const Glyph* g = font.glyph(nextCodepoint(s, i));
                if (!g) continue;
                // A glyph with no width, such as a space, draws nothing but still advances the
                // pen.
                if (g->x1 > g->x0)
                    emitRect(batch, tex, w, {pen + g->x0 * sc, y + g->y0 * sc},
                             {pen + g->x1 * sc, y + g->y1 * sc}, {g->u0, g->v1}, {g->u1, g->v0}, colour);
                pen += g->advance * sc;
            }
            base -= lh;
        });
    };
    // The outline is the glyphs drawn in its colour around the text, eight ways, under the text itself.
    if (outlineWidth > 0 && outlineColor.a > 0) {
        // The text's alpha also scales the outline, so both fade together.
        const Color oc{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * c.a};
        // Diagonal copies move by 0.7071 of the width on both axes, which keeps them as far out as
        // the straight ones: width 2 gives about 1.41 each way.
        const float o = outlineWidth, d = outlineWidth * 0.7071f;
        for (Vec2 off : {Vec2{o, 0}, Vec2{-o, 0}, Vec2{0, o}, Vec2{0, -o}, Vec2{d, d}, Vec2{-d, d},
                         Vec2{d, -d}, Vec2{-d, -d}})
            emitGlyphs(off, oc);
    }
    emitGlyphs({0, 0}, c);
}

void Image::describe(TypeBuilder<Image>& b) {
    GW_FIELD(b, color);
    GW_FIELD(b, raycastTarget);
    GW_FIELD(b, sprite);
    GW_FIELD(b, cornerRadius).range(0, 1e4);
    b.field("imageType", &Image::type);
    GW_FIELD(b, fillMethod);
    // The four values match the entries of startDeg in emitRadial; the straight fills only tell 1
    // from the rest.
    GW_FIELD(b, fillOrigin).range(0, 3);
    GW_FIELD(b, fillAmount).range(0, 1);
    GW_FIELD(b, fillClockwise);
    b.op("SetFillAmount", &Image::setFillAmount);
}

void Text::describe(TypeBuilder<Text>& b) {
    GW_FIELD(b, text);
    GW_FIELD(b, color);
    GW_FIELD(b, raycastTarget);
    GW_FIELD(b, fontSize).range(1, 1000);
    GW_FIELD(b, alignment);
    GW_FIELD(b, wrap);
    GW_FIELD(b, lineSpacing).range(0, 100);
    GW_FIELD(b, outlineColor);
    GW_FIELD(b, outlineWidth).range(0, 64);
    b.op("SetText", &Text::setText);
}

}  // namespace engine

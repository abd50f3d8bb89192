/*
 * Formats the frame's figures into a fixed text buffer and, as a render pass, lays that text out
 * as one batch of quads, a dark panel first and the glyphs over it. Construction registers the
 * object with the render system and destruction takes it off again. The buffer is filled with
 * zeros at once, so a draw before the first real figures still has a line to show.
 */
#include "engine/render/stats_overlay.hpp"

namespace engine {

StatsOverlay::StatsOverlay(RenderSystem& rs) : rs_(rs), rsAlive_(rs.lifetimeToken()) {
    rs_.addPass(this);
    setFigures(0, 0, 0);
}

StatsOverlay::~StatsOverlay() {
    // rs_ is a plain reference, so it may be used here only while the token shows that the render
    // system still lives.
    if (!rsAlive_.expired()) rs_.removePass(this);
}

void StatsOverlay::setFigures(int drawCalls, int triangles, double frameMs) {
    std::snprintf(text_, sizeof text_, "draw calls %d  triangles %d  frame %.2f ms", drawCalls, triangles,
                  frameMs);
}

void StatsOverlay::draw(Runtime&, RenderSystem& rs) {
    const Font& font = rs.font();
    TextureId tex = rs.fontTexture();
    if (!font.loaded() || !tex) return;
    batch_.clear();
    const float size = 16, pad = 6;
    std::string_view s(text_);
    float w = font.width(s, size);
    float top = static_cast<float>(rs.screen().height) - pad;
    float baseline = top - pad - font.ascent(size);
    // The y axis points up: the panel reaches from 6 pixels below the screen's top to 34 below it
    // (16 of text, 6 of padding on each side).
    const Vec2 bg[4] = {{pad, top - size - 2 * pad},
                        {pad, top},
                        {pad + w + 2 * pad, top},
                        {pad + w + 2 * pad, top - size - 2 * pad}};
    const UiSprite solid = rs.solidSprite();
    const Vec2 uv0[4] = {solid.at({0, 1}), solid.at({0, 0}), solid.at({1, 0}), solid.at({1, 1})};
    batch_.quad(solid.texture, bg, uv0, Color{0, 0, 0, 0.6f});
    float x = 2 * pad;
    // nextCodepoint moves i past the character it reads, so the loop has no step of its own.
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = nextCodepoint(s, i);
        const Glyph* g = font.glyph(cp);
        if (!g) continue;
        float k = font.scale(size);
        // A glyph with no width, such as a space, draws nothing but still advances x.
        if (g->x1 > g->x0) {
            const Vec2 p[4] = {{x + g->x0 * k, baseline + g->y0 * k},
                               {x + g->x0 * k, baseline + g->y1 * k},
                               {x + g->x1 * k, baseline + g->y1 * k},
                               {x + g->x1 * k, baseline + g->y0 * k}};
            const Vec2 uv[4] = {{g->u0, g->v1}, {g->u0, g->v0}, {g->u1, g->v0}, {g->u1, g->v1}};
            batch_.quad(tex, p, uv, Color{1, 1, 1, 1});
        }
        x += g->advance * k;
    }
    rs.backend().drawUi(batch_);
}

}  // namespace engine

// Draws the game's title logo, the top bar's two coins and the buttons' icons. The logo: the name in block
// letters, each letter built of square blocks like a stack of bricks, in machine yellow fading to orange,
// with a dark outline and a soft drop shadow so it reads over any backdrop. Written as <out>/logo.png,
// coin.png and mode_coin.png at build time, beside the surface textures.
//   make_logo OUT_DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "engine/render/image_io.hpp"

namespace {

// 5x7 block letters, one row a string, '#' a block.
struct Letter {
    char c;
    std::array<const char*, 7> rows;
};

constexpr std::array<Letter, 10> kLetters = {{
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
}};

const Letter* letterFor(char c) {
    for (const Letter& l : kLetters)
        if (l.c == c) return &l;
    return nullptr;
}

float fl(int v) { return static_cast<float>(v); }
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

struct Rgba {
    float r, g, b, a;
};

// Paints `top` over `under` (straight alpha).
Rgba over(Rgba top, Rgba under) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto ch = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}

// A coin seen face on: a rim, a face shaded from its top-left, a raised ring and a shine, in the colours
// of one balance (`face` light, `edge` dark), with a dark outline so it reads on any bar.
engine::ImageData coin(Rgba face, Rgba edge) {
    const int n = 128;
    engine::ImageData img;
    img.width = img.height = n;
    img.pixels.resize(static_cast<size_t>(n) * n * 4);
    const float c = n * 0.5f, r = n * 0.5f - 4;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = fl(x) + 0.5f - c, dy = fl(y) + 0.5f - c, d = std::sqrt(dx * dx + dy * dy);
            Rgba px{0, 0, 0, 0};
            px = over({0.08f, 0.06f, 0.03f, 1 - smooth(r - 0.75f, r + 0.75f, d)}, px);
            const float rim = r - 3;
            if (d < rim + 1) {
                // Lit from the top-left: the face lighter there, darker toward the bottom-right.
                float t = std::clamp(0.5f + (dx + dy) / (2.4f * rim), 0.0f, 1.0f);
                auto mixc = [&](float a, float b) { return a + (b - a) * t; };
                Rgba f{mixc(face.r, edge.r), mixc(face.g, edge.g), mixc(face.b, edge.b), 1};
                // The rim band and the raised inner ring are the edge colour.
                const bool band = d > rim * 0.82f || (d > rim * 0.56f && d < rim * 0.64f);
                if (band) f = {edge.r, edge.g, edge.b, 1};
                // A shine across the upper left.
                if (!band && dx + dy < -rim * 0.35f && dx + dy > -rim * 0.6f) f = over({1, 1, 1, 0.35f}, f);
                px = over({f.r, f.g, f.b, 1 - smooth(rim - 0.75f, rim + 0.75f, d)}, px);
            }
            uint8_t* o = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            o[0] = byte(px.r);
            o[1] = byte(px.g);
            o[2] = byte(px.b);
            o[3] = byte(px.a);
        }
    return img;
}

// Signed distances (negative inside) of the icons' shapes, in pixels of a 96-pixel icon.
float box(float x, float y, float cx, float cy, float hx, float hy) {
    float dx = std::abs(x - cx) - hx, dy = std::abs(y - cy) - hy;
    float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f);
}
float disc(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// A triangle pointing left (-1) or right (+1) with its tip at (tx, ty), `len` long and `half` high.
float arrowHead(float x, float y, float tx, float ty, float len, float half, float dir) {
    float u = (x - tx) * dir * -1, v = std::abs(y - ty);  // u: distance back from the tip
    float edge = (v * len - u * half) / std::hypot(len, half);
    return std::max({edge, -u, u - len});
}

// An icon: white shape, dark outline, on transparent ground; `shape` gives the distance at a pixel.
template <class Shape>
engine::ImageData icon(Shape shape) {
    const int n = 96;
    engine::ImageData img;
    img.width = img.height = n;
    img.pixels.resize(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float d = shape(fl(x) + 0.5f, fl(y) + 0.5f);
            Rgba px{0, 0, 0, 0};
            px = over({0.08f, 0.06f, 0.03f, 1 - smooth(3.25f, 4.75f, d)}, px);
            px = over({1, 1, 1, 1 - smooth(-0.75f, 0.75f, d)}, px);
            uint8_t* o = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            o[0] = byte(px.r);
            o[1] = byte(px.g);
            o[2] = byte(px.b);
            o[3] = byte(px.a);
        }
    return img;
}

float pauseShape(float x, float y) { return std::min(box(x, y, 34, 48, 9, 30), box(x, y, 62, 48, 9, 30)); }
float backShape(float x, float y) {
    return std::min(arrowHead(x, y, 12, 48, 34, 30, -1), box(x, y, 58, 48, 30, 9));
}
float settingsShape(float x, float y) {
    // A gear: a ring with eight teeth around a hole.
    float a = std::atan2(y - 48, x - 48), r = std::hypot(x - 48, y - 48);
    float tooth = std::cos(a * 8) > 0.3f ? 40.0f : 31.0f;
    return std::max(r - tooth, 13 - r);
}
float storeShape(float x, float y) {
    // A shopping bag: its body and a handle arched over it.
    float body = box(x, y, 48, 60, 30, 26);
    float handle = std::abs(std::hypot(x - 48, y - 34) - 15) - 5;
    if (y > 34) handle = 1e9f;
    return std::min(body, handle);
}
float resetShape(float x, float y) {
    // Three quarters of a ring with an arrowhead at its open end.
    float r = std::hypot(x - 48, y - 50), a = std::atan2(y - 50, x - 48);
    float ring = std::abs(r - 30) - 7;
    if (a < -1.2f && a > -2.6f) ring = 1e9f;  // the gap at the top left
    float head = arrowHead(x, y, 34, 28, 26, 18, 1);
    return std::min(ring, head);
}
float cameraShape(float x, float y) {
    float body = box(x, y, 48, 54, 38, 26);
    float top = box(x, y, 48, 26, 14, 8);
    float lens = std::abs(disc(x, y, 48, 54, 14)) - 5;
    return std::max(std::min(body, top), -lens);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_logo OUT_DIR\n");
        return 2;
    }
    constexpr std::string_view kName = "GROUNDWORKS";
    constexpr int cell = 14, cols = 6 * static_cast<int>(kName.size()) - 1, rows = 7;
    const int w = 1024, h = 160;
    const int ox = (w - cols * cell) / 2, oy = (h - rows * cell) / 2 - 4;

    auto filled = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cy >= rows || cx >= cols) return false;
        int li = cx / 6, col = cx % 6;
        if (col == 5) return false;
        const Letter* l = letterFor(kName[static_cast<size_t>(li)]);
        return l && l->rows[static_cast<size_t>(cy)][col] == '#';
    };
    // Distance from a pixel to the nearest block (negative inside), blocks as squares with soft corners.
    auto distance = [&](float px, float py) {
        float best = 1e9f;
        int cx = static_cast<int>(std::floor((px - fl(ox)) / cell)),
            cy = static_cast<int>(std::floor((py - fl(oy)) / cell));
        for (int j = cy - 1; j <= cy + 1; ++j)
            for (int i = cx - 1; i <= cx + 1; ++i) {
                if (!filled(i, j)) continue;
                float x0 = fl(ox + i * cell), y0 = fl(oy + j * cell);
                float dx = std::max({x0 - px, px - (x0 + cell), 0.0f});
                float dy = std::max({y0 - py, py - (y0 + cell), 0.0f});
                float d = std::sqrt(dx * dx + dy * dy);
                if (d == 0) d = -std::min({px - x0, x0 + cell - px, py - y0, y0 + cell - py});
                best = std::min(best, d);
            }
        return best;
    };

    engine::ImageData img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    const float outline = 4.0f, shadowOff = 6.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = fl(x) + 0.5f, py = fl(y) + 0.5f;
            float d = distance(px, py);
            float ds = distance(px - shadowOff, py - shadowOff);
            Rgba c{0, 0, 0, 0};
            // Soft shadow down and to the right.
            c = over({0.05f, 0.04f, 0.02f, 0.55f * (1 - smooth(outline - 1, outline + 7, ds))}, c);
            // Dark outline.
            c = over({0.10f, 0.07f, 0.03f, 1 - smooth(outline - 0.75f, outline + 0.75f, d)}, c);
            if (d < 0.75f) {
                // The letter face: yellow at the top of the row fading to orange, lighter at each
                // block's top-left edge and darker at its bottom-right, so each block reads as a brick.
                float t = std::clamp((py - fl(oy)) / fl(rows * cell), 0.0f, 1.0f);
                float r = 1.0f, g = 0.80f - 0.32f * t, b = 0.12f - 0.08f * t;
                float lx = std::fmod(px - fl(ox) + 1000 * cell, fl(cell)),
                      ly = std::fmod(py - fl(oy) + 1000 * cell, fl(cell));
                float shade = 1.0f;
                if (lx < 2 || ly < 2) shade = 1.12f;
                if (lx > cell - 2 || ly > cell - 2) shade = 0.78f;
                // A faint grain so the face is not one flat colour.
                uint32_t hsh = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
                hsh ^= hsh >> 13;
                hsh *= 0x5bd1e995u;
                float grain = 0.96f + 0.08f * static_cast<float>(hsh & 0xffu) / 255.0f;
                float k = shade * grain;
                c = over({std::min(1.0f, r * k), std::min(1.0f, g * k), std::min(1.0f, b * k),
                          1 - smooth(-0.75f, 0.75f, d)},
                         c);
            }
            uint8_t* o = &img.pixels[(static_cast<size_t>(y) * w + x) * 4];
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            o[0] = byte(c.r);
            o[1] = byte(c.g);
            o[2] = byte(c.b);
            o[3] = byte(c.a);
        }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    std::string err;
    // The two balances' coins: the coins gold, the mode coins blue.
    const std::pair<const char*, engine::ImageData> pictures[] = {
        {"logo", img},
        {"coin", coin({1.0f, 0.86f, 0.35f, 1}, {0.80f, 0.52f, 0.08f, 1})},
        {"mode_coin", coin({0.62f, 0.88f, 1.0f, 1}, {0.16f, 0.48f, 0.78f, 1})},
        // The buttons' icons, white so a button's colour stays behind them.
        {"icon_pause", icon(pauseShape)},
        {"icon_back", icon(backShape)},
        {"icon_settings", icon(settingsShape)},
        {"icon_store", icon(storeShape)},
        {"icon_reset", icon(resetShape)},
        {"icon_camera", icon(cameraShape)},
    };
    int failed = 0;
    for (const auto& [name, picture] : pictures)
        if (!engine::writePng(std::string(argv[1]) + "/" + name + ".png", picture, err)) {
            std::fprintf(stderr, "make_logo: %s\n", err.c_str());
            ++failed;
        }
    return failed ? 1 : 0;
}

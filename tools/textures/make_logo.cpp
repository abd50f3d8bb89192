// Draws the game's title logo: the name in block letters, each letter built of square blocks like a
// stack of bricks, in machine yellow fading to orange, with a dark outline and a soft drop shadow so it
// reads over any backdrop. Written as <out>/logo.png at build time, beside the surface textures.
//   make_logo OUT_DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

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
    if (!engine::writePng(std::string(argv[1]) + "/logo.png", img, err)) {
        std::fprintf(stderr, "make_logo: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

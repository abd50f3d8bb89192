// Draws the game's desktop icon at every size the icon theme asks for: make_icons OUT_DIR SIZE...
// writes OUT_DIR/<SIZE>x<SIZE>/groundworks.png. The picture is a yellow excavator arm (boom, stick and a
// bucket with teeth) over its tracks on a dark rounded tile, drawn from shapes in the tile's own units and
// sampled 4x4 in each pixel, so every size is drawn from the same shapes, not scaled from another picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image_io.hpp"

namespace {

struct Rgba {
    float r, g, b, a;
};

struct P {
    float x, y;
};

// Distance from p to the segment ab.
float segmentDistance(P p, P a, P b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Whether p is inside the polygon (even-odd rule).
bool inside(P p, const std::vector<P>& poly) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

bool roundedBox(P p, float x0, float y0, float x1, float y1, float r) {
    const float cx = std::clamp(p.x, x0 + r, x1 - r), cy = std::clamp(p.y, y0 + r, y1 - r);
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1 && std::hypot(p.x - cx, p.y - cy) <= r;
}

// The colour at a point of the unit tile (0..1 both ways, y down).
Rgba colourAt(P p) {
    const Rgba none{0, 0, 0, 0}, tile{0.13f, 0.16f, 0.21f, 1}, yellow{0.96f, 0.71f, 0.05f, 1},
        dark{0.08f, 0.08f, 0.09f, 1}, steel{0.55f, 0.57f, 0.60f, 1}, glass{0.55f, 0.78f, 0.92f, 1};
    if (!roundedBox(p, 0.02f, 0.02f, 0.98f, 0.98f, 0.18f)) return none;
    // Tracks: a long rounded band with its rollers.
    if (roundedBox(p, 0.12f, 0.74f, 0.70f, 0.88f, 0.07f)) {
        for (float x : {0.20f, 0.31f, 0.42f, 0.53f, 0.63f})
            if (std::hypot(p.x - x, p.y - 0.81f) < 0.035f) return steel;
        return dark;
    }
    // Upper body and cab, with its window.
    if (inside(p, {{0.22f, 0.46f}, {0.30f, 0.46f}, {0.30f, 0.72f}, {0.14f, 0.72f}, {0.14f, 0.56f}}))
        return inside(p, {{0.23f, 0.50f}, {0.27f, 0.50f}, {0.27f, 0.60f}, {0.17f, 0.60f}, {0.17f, 0.57f}})
                   ? glass
                   : yellow;
    if (roundedBox(p, 0.14f, 0.60f, 0.66f, 0.73f, 0.02f)) return yellow;
    // Boom up from the body, stick down to the bucket.
    const P boomFoot{0.40f, 0.62f}, elbow{0.62f, 0.20f}, wrist{0.84f, 0.46f};
    if (segmentDistance(p, boomFoot, elbow) < 0.055f) return yellow;
    if (segmentDistance(p, elbow, wrist) < 0.04f) return yellow;
    if (std::hypot(p.x - elbow.x, p.y - elbow.y) < 0.035f) return steel;
    // Bucket: a curved back and three teeth.
    if (inside(p, {{0.78f, 0.44f}, {0.90f, 0.44f}, {0.92f, 0.56f}, {0.86f, 0.66f}, {0.74f, 0.62f}}))
        return dark;
    for (float x : {0.76f, 0.80f, 0.84f})
        if (inside(p, {{x - 0.015f, 0.62f}, {x + 0.015f, 0.63f}, {x - 0.01f, 0.69f}})) return steel;
    return tile;
}

engine::ImageData draw(int size) {
    engine::ImageData img;
    img.width = img.height = size;
    img.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    constexpr int kSamples = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float fs = static_cast<float>(size);
                    Rgba c =
                        colourAt({(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / fs,
                                  (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / fs});
                    sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
                }
            uint8_t* px =
                &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) *
                            4];
            const float a = sum.a;
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            px[0] = byte(a > 0 ? sum.r / a : 0);
            px[1] = byte(a > 0 ? sum.g / a : 0);
            px[2] = byte(a > 0 ? sum.b / a : 0);
            px[3] = byte(a / (kSamples * kSamples));
        }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUT_DIR SIZE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icons: a size from 8 to 1024, got '%s'\n", argv[i]);
            return 2;
        }
        const std::string dir =
            std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string err;
        if (!engine::writePng(dir + "/groundworks.png", draw(size), err)) {
            std::fprintf(stderr, "make_icons: %s\n", err.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

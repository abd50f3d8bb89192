/*
 * Paints named surface textures from arithmetic alone. A name selects a pattern function, which is
 * called once per texel with a position in the unit square and a seed made from the name and the
 * caller's number. The patterns combine hashed lattice values, value noise in octaves and cellular
 * noise, whose lattices wrap so that neighbouring tiles meet. The functions share no changing
 * state, so a texel depends only on its position and seed. The last functions map asset paths to
 * the known names and choose the folder of the stored images.
 */
#include "engine/render/texture_gen.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/shipped_files.hpp"

#ifndef GW_TEXTURES_DIR
// Used when the build does not set the folder; being relative, it depends on the working
// directory.
#define GW_TEXTURES_DIR "assets/textures"
#endif

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float fl(int v) { return static_cast<float>(v); }

// Scrambles the bits so that neighbouring inputs give unrelated outputs. Each step can be
// reversed, so two different inputs never give the same result; 0 stays 0.
uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// A value in [0, 1) for a lattice point; the same inputs always give the same value.
float hash01(int x, int y, uint32_t seed) {
    // y and the seed are mixed before they are combined with x, so swapping x and y does not give
    // the same value.
    uint32_t h =
        mix(static_cast<uint32_t>(x) * 0x9e3779b1u ^ mix(static_cast<uint32_t>(y) + 0x632be5abu) ^ mix(seed));
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is
    // never reached.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// The remainder of a negative number is negative in C++: -1 with period 20 gives -1, then 19 after
// the addition.
int wrap(int i, int period) { return ((i % period) + period) % period; }

// Eases 0..1 with a flat slope at both ends, which hides the lattice lines in the noise. Callers
// keep t within 0..1.
float smooth(float t) { return t * t * (3 - 2 * t); }

// Value noise over the unit square with `period` cells a side; wraps at the square's edges.
float valueNoise(float u, float v, int period, uint32_t seed) {
    float x = u * fl(period), y = v * fl(period);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = smooth(x - fl(x0)), fy = smooth(y - fl(y0));
    // With period 4 and u = 0.9, x is 3.6: the left corner is 3 and the right one wraps to 0, the
    // same value the tile begins with.
    int xa = wrap(x0, period), xb = wrap(x0 + 1, period), ya = wrap(y0, period), yb = wrap(y0 + 1, period);
    float a = hash01(xa, ya, seed), b = hash01(xb, ya, seed), c = hash01(xa, yb, seed),
          d = hash01(xb, yb, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of value noise, each twice as fine and half as strong; 0..1.
float fbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling a whole period keeps it whole, so every octave wraps too: 4 gives 8, 16 and so
        // on. The seed shift keeps the octaves from repeating one another.
        sum += valueNoise(u, v, period << o, seed + static_cast<uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    // Dividing by the summed strengths (1.75 for three octaves) brings the result back to 0..1. At
    // least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

// Cellular noise: one random point per cell of a `period` grid, wrapping. f1 and f2 are the distances
// (in cells) to the nearest and second-nearest points; id is a random value of the nearest one's cell.
struct Cells {
    float f1, f2, id;
};
Cells cellular(float u, float v, int period, uint32_t seed) {
    float x = u * fl(period), y = v * fl(period);
    int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    Cells r{1e9f, 1e9f, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int gx = cx + i, gy = cy + j;
            // Only the hash uses the wrapped cell. The point's position uses the unwrapped one, so
            // distances stay right across the tile's edge.
            int wx = wrap(gx, period), wy = wrap(gy, period);
            // Points stay between 0.15 and 0.85 of their cell, so points in neighbouring cells are
            // at least 0.3 apart.
            float px = fl(gx) + 0.15f + 0.7f * hash01(wx, wy, seed),
                  py = fl(gy) + 0.15f + 0.7f * hash01(wx, wy, seed + 7u);
            float d = std::hypot(px - x, py - y);
            if (d < r.f1) {
                // The old nearest distance moves to second place before it is overwritten.
                r.f2 = r.f1;
                r.f1 = d;
                r.id = hash01(wx, wy, seed + 13u);
            } else if (d < r.f2) {
                r.f2 = d;
            }
        }
    return r;
}

float saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
// A soft step from 0 at edge0 to 1 at edge1. The edges may be given in falling order: band(0.25,
// 0, x) is 1 at x = 0 and fades to 0 at 0.25. They must not be equal, as their difference is the
// divisor.
float band(float edge0, float edge1, float x) { return smooth(saturate((x - edge0) / (edge1 - edge0))); }
float fract(float v) { return v - std::floor(v); }

struct Rgb {
    float r, g, b;
};
Rgb grey(float l) { return {l, l, l}; }
Rgb mixRgb(Rgb a, Rgb b, float t) { return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)}; }

// Each pattern maps (u, v) in the unit square to a colour; all wrap at the square's edges.
Rgb dirt(float u, float v, uint32_t s) {
    float base = fbm(u, v, 4, 5, s);
    Cells c = cellular(u, v, 20, s + 1);
    // About two cells in five carry a clod, darkest at the cell's point and gone at a quarter of a
    // cell from it.
    float clod = band(0.25f, 0.0f, c.f1) * (c.id > 0.6f ? 1.0f : 0.0f);
    float l = 0.62f + 0.38f * base - 0.16f * clod +
              0.08f * (hash01(static_cast<int>(u * 4096), static_cast<int>(v * 4096), s) - 0.5f);
    return grey(saturate(l));
}

Rgb mud(float u, float v, uint32_t s) {
    float base = fbm(u, v, 3, 4, s);
    float wet = band(0.52f, 0.6f, fbm(u, v, 4, 3, s + 5));
    // The 6 is a whole number of waves per tile, so the ruts meet at the top and bottom edges
    // while the noise bends them.
    float ruts = 0.5f + 0.5f * std::sin((v * 6 + fbm(u, v, 2, 2, s + 9) * 1.5f) * 2 * kPi);
    float l = 0.6f + 0.3f * base - 0.08f * ruts;
    // Puddles: darker, smoother, with a faint sheen.
    l = lerp(l, 0.45f + 0.1f * base + 0.12f * band(0.7f, 0.9f, base), wet);
    return grey(saturate(l));
}

Rgb gravel(float u, float v, uint32_t s) {
    Cells c = cellular(u, v, 28, s);
    // f2 - f1 is zero where two points are equally near, which is the border between two pebbles;
    // the band turns that into a joint.
    float edge = band(0.0f, 0.22f, c.f2 - c.f1);
    float shade = 1.0f - 0.35f * band(0.1f, 0.75f, c.f1);
    float l = (0.55f + 0.45f * c.id) * shade;
    // Comes after the shading, so joints have the same darkness whatever the pebble's own tone.
    l = lerp(0.3f, l, edge);
    return grey(saturate(l + 0.06f * (fbm(u, v, 16, 2, s + 3) - 0.5f)));
}

Rgb stones(float u, float v, uint32_t s) {
    Cells c = cellular(u, v, 7, s);
    // Built like gravel, but with 7 cells a side instead of 28 and a joint that is narrower
    // relative to the stone.
    float edge = band(0.0f, 0.12f, c.f2 - c.f1);
    float dome = 1.0f - 0.3f * band(0.2f, 0.8f, c.f1);
    float grain = fbm(u, v, 32, 2, s + 4);
    float l = (0.6f + 0.35f * c.id) * dome * (0.88f + 0.24f * grain);
    l = lerp(0.32f, l, edge);
    return grey(saturate(l));
}

Rgb sand(float u, float v, uint32_t s) {
    float warp = fbm(u, v, 3, 3, s + 2);
    // 14 waves along v and 2 along u, both whole numbers, so the slanted ripples close at the
    // tile's edges.
    float ripple = 0.5f + 0.5f * std::sin((v * 14 + u * 2 + warp * 2.5f) * 2 * kPi);
    float speck = hash01(static_cast<int>(u * 256), static_cast<int>(v * 256), s);
    float l = 0.8f + 0.1f * fbm(u, v, 8, 3, s) + 0.07f * ripple + 0.08f * (speck - 0.5f);
    return grey(saturate(l));
}

Rgb asphalt(float u, float v, uint32_t s) {
    float speck = hash01(static_cast<int>(u * 256), static_cast<int>(v * 256), s);
    // About 7 percent of the specks are bright chips and 8 percent dark pits. Bright ones can push
    // the sum above 1, which the final saturate cuts off.
    float aggregate = speck > 0.93f ? 0.25f : speck < 0.08f ? -0.15f : 0.0f;
    float patch = fbm(u, v, 3, 4, s + 1);
    float l = 0.72f + 0.16f * patch + aggregate + 0.06f * (fbm(u, v, 64, 1, s + 2) - 0.5f);
    return grey(saturate(l));
}

Rgb concrete(float u, float v, uint32_t s) {
    float cloud = fbm(u, v, 4, 5, s);
    Cells pores = cellular(u, v, 40, s + 3);
    float pore = pores.id > 0.8f ? band(0.12f, 0.0f, pores.f1) : 0.0f;
    // One slab per tile: the joint runs along the tile's edges.
    float du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
    // Each tile draws half of the joint, 0.008 wide at its own edge; the neighbouring tile
    // supplies the other half.
    float joint = band(0.008f, 0.0f, std::min(du, dv));
    float l = 0.82f + 0.14f * (cloud - 0.5f) - 0.2f * pore - 0.35f * joint;
    return grey(saturate(l));
}

// u runs around the tyre, v across its width: chevron lugs from each shoulder, a rib down the middle,
// dark grooves between them.
Rgb tyreTread(float u, float v, uint32_t s) {
    float across = std::abs(v - 0.5f) * 2;  // 0 at the centre line, 1 at the shoulders
    // Adding across shifts the lugs with distance from the centre line, equally on both sides,
    // which makes the chevron.
    float lug = fract(u * 6 + across * 0.7f);
    float raised = band(0.0f, 0.05f, lug) * band(0.55f, 0.5f, lug) * band(0.18f, 0.24f, across);
    // Joins the middle rib and the shoulder bands to the lugs. The rib ends at 0.12 and the lugs
    // begin at 0.18, leaving a groove between them.
    raised = std::max({raised, band(0.12f, 0.08f, across), band(0.88f, 0.92f, across)});
    float wear = fbm(u, v, 8, 3, s);
    return grey(saturate(lerp(0.25f, 0.82f + 0.14f * wear, raised)));
}

// u runs along the belt: steel shoes, each with a raised grouser bar, and the gap to the next shoe.
Rgb trackTread(float u, float v, uint32_t s) {
    float shoe = fract(u * 4);
    float gap = band(0.04f, 0.0f, shoe) + band(0.96f, 1.0f, shoe);
    float bar = band(0.38f, 0.42f, shoe) * band(0.62f, 0.58f, shoe);
    float bolts = 0;
    // Each pass adds the two bolts at one side of the belt, so a shoe has four.
    for (float bx : {0.2f, 0.8f}) {
        float dx = (shoe - 0.22f) * 4, dy = (v - bx) * 4;
        bolts += band(0.12f, 0.06f, std::hypot(dx, dy));
        dx = (shoe - 0.78f) * 4;
        bolts += band(0.12f, 0.06f, std::hypot(dx, dy));
    }
    float grime = fbm(u, v, 8, 4, s);
    float l = 0.62f + 0.16f * grime + 0.3f * bar * (0.8f + 0.2f * grime) + 0.15f * saturate(bolts);
    // Applied last, so the dark gap covers the bar and bolts as well.
    l = lerp(l, 0.12f, saturate(gap));
    return grey(saturate(l));
}

Rgb hazardStripes(float u, float v, uint32_t s) {
    // Four diagonal stripe pairs a tile, so the diagonals meet across every edge.
    float t = fract((u + v) * 4);
    const float aa = 0.012f;
    float yellow = band(0.0f, aa, t) * band(0.5f, 0.5f - aa, t) + band(1.0f - aa, 1.0f, t);
    // Grime only darkens: the factor runs from 0.86 to 1.
    float grime = 0.86f + 0.14f * fbm(u, v, 8, 4, s);
    Rgb y{1.0f, 0.78f, 0.06f}, k{0.07f, 0.07f, 0.06f};
    Rgb c = mixRgb(k, y, saturate(yellow));
    return {c.r * grime, c.g * grime, c.b * grime};
}

// Four boards a tile, running along u, with grain, knots and a dark gap between boards.
Rgb wood(float u, float v, uint32_t s) {
    float board = v * 4;
    int index = static_cast<int>(std::floor(board));
    float across = fract(board);
    float tone = hash01(index & 3, 0, s + 8);
    // Each board has its own noise seed, so the grain breaks at the gap instead of running
    // through.
    float warp = fbm(u, v, 2, 3, s + static_cast<uint32_t>(index & 3));
    float grain = 0.5f + 0.5f * std::sin((across * 6 + warp * 4 + u * 2) * 2 * kPi);
    Cells knot = cellular(u, v, 3, s + 20);
    // Only cells with an id above 0.7 hold a knot, fully dark within 0.05 of a cell from its
    // point.
    float k = knot.id > 0.7f ? band(0.18f, 0.05f, knot.f1) : 0.0f;
    float gap = band(0.06f, 0.0f, across) + band(0.94f, 1.0f, across);
    float l = 0.78f + 0.12f * tone + 0.08f * grain - 0.25f * k;
    l = lerp(l, 0.3f, saturate(gap));
    return {saturate(l), saturate(l * 0.96f), saturate(l * 0.9f)};
}

// Worn steel: brushed grey with rust coming through where the paint is gone.
Rgb rust(float u, float v, uint32_t s) {
    float steel = 0.78f + 0.1f * fbm(u, v, 4, 4, s) + 0.05f * (fbm(u, v, 64, 1, s + 1) - 0.5f);
    float r = fbm(u, v, 4, 5, s + 2);
    // Below 0.6 the noise leaves bare steel and above 0.72 full rust; between them the two blend.
    float amount = band(0.6f, 0.72f, r);
    float pits = hash01(static_cast<int>(u * 256), static_cast<int>(v * 256), s + 3);
    Rgb rusty{0.62f + 0.15f * pits, 0.36f + 0.08f * pits, 0.2f};
    return mixRgb(grey(steel), rusty, amount);
}

Rgb grass(float u, float v, uint32_t s) {
    float clumps = fbm(u, v, 4, 4, s);
    Cells blades = cellular(u, v, 96, s + 1);
    float dry = band(0.58f, 0.72f, fbm(u, v, 3, 3, s + 2));
    // Each blade gets its own tone from its cell's id and a darker rim where it borders the next.
    float l =
        0.5f + 0.3f * clumps + 0.3f * (blades.id - 0.5f) - 0.15f * band(0.5f, 0.0f, blades.f2 - blades.f1);
    l = saturate(l);
    // Dry patches lean yellow; the material's green does the rest.
    return mixRgb(grey(l), {saturate(l * 1.2f), saturate(l * 1.08f), saturate(l * 0.65f)}, dry);
}

using Pattern = Rgb (*)(float, float, uint32_t);

Pattern patternFor(std::string_view name) {
    static constexpr std::pair<std::string_view, Pattern> table[] = {{"dirt", dirt},
                                                                     {"mud", mud},
                                                                     {"gravel", gravel},
                                                                     {"stones", stones},
                                                                     {"sand", sand},
                                                                     {"asphalt", asphalt},
                                                                     {"concrete", concrete},
                                                                     {"tyre_tread", tyreTread},
                                                                     {"track_tread", trackTread},
                                                                     {"hazard_stripes", hazardStripes},
                                                                     {"wood", wood},
                                                                     {"rust", rust},
                                                                     {"grass", grass}};
    for (auto& [n, p] : table)
        if (n == name) return p;
    // generateTexture turns this into an empty image.
    return nullptr;
}

uint32_t nameSeed(std::string_view name) {
    uint32_t h = 2166136261u;
    // This is the FNV-1a hash. The cast makes each character an unsigned byte, so the result does
    // not depend on whether char is signed.
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Limited to 0..1 before scaling, so the cast cannot overflow; 0.5 becomes 128.
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(saturate(v) * 255.0f)); }

}  // namespace

ImageData generateTexture(std::string_view name, uint32_t seed) {
    ImageData img;
    Pattern p = patternFor(name);
    if (!p) return img;
    const int n = kGeneratedTextureSize;
    img.width = img.height = n;
    img.pixels.resize(static_cast<size_t>(n) * n * 4);
    // The name takes part in the seed, so two patterns made with the same number do not share
    // their noise.
    const uint32_t s = mix(seed ^ nameSeed(name));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Texel centres; v = 0 at the top row, as images are stored.
            Rgb c = p((fl(x) + 0.5f) / fl(n), (fl(y) + 0.5f) / fl(n), s);
            uint8_t* px = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
            px[0] = byte(c.r);
            px[1] = byte(c.g);
            px[2] = byte(c.b);
            px[3] = 255;
        }
    return img;
}

std::string_view generatedTextureName(std::string_view assetPath) {
    constexpr std::string_view prefix = "textures/", suffix = ".png";
    // The length test comes first: a path with no name between prefix and suffix is refused, and
    // the substr length below cannot wrap round.
    if (assetPath.size() <= prefix.size() + suffix.size() || !assetPath.starts_with(prefix) ||
        !assetPath.ends_with(suffix))
        return {};
    std::string_view name = assetPath.substr(prefix.size(), assetPath.size() - prefix.size() - suffix.size());
    // Returns the table's own entry, not a piece of assetPath, so the result does not depend on
    // the caller's string.
    for (std::string_view g : kGeneratedTextures)
        if (g == name) return g;
    return {};
}

std::string findGeneratedTexturesDir(const std::string& option) {
    // An explicit option wins unchecked, then a shipped folder if one is found, then the folder
    // set at build time.
    if (!option.empty()) return option;
    if (std::string dir = shippedFolder("assets/textures", "generated/textures"); !dir.empty()) return dir;
    return GW_TEXTURES_DIR;
}

}  // namespace engine

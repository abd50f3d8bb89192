/*
 * Moves RGBA pictures between disk and memory and generates simple ones. Loading and truecolour
 * PNG writing go through the stb libraries, while the palette writer assembles its PNG by hand and
 * borrows only stb's zlib compressor. That writer reduces each pixel to a one-byte palette index,
 * compresses the indices, then wraps each part in a checksummed chunk. Disk functions return false
 * and fill the error string on failure. The generators build their pictures in memory, the rounded
 * one by reshaping the alpha of a solid one.
 */
#include "engine/render/image_io.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool loadImage(const std::string& path, ImageData& out, std::string& err) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand every file to RGBA, so the copy below can assume four bytes a
    // pixel. n receives the file's own channel count, not the buffer's.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        err = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
        return false;
    }
    out.width = w;
    out.height = h;
    // Copied before stb's buffer is freed; a failed load returns earlier and leaves out untouched.
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool writePng(const std::string& path, const ImageData& image, std::string& err) {
    if (image.empty()) {
        err = path + ": empty image";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        err = path + ": cannot write the PNG";
        return false;
    }
    return true;
}

namespace {
// Table-driven CRC-32 as PNG uses it, eating one byte per step. The inversions on entry and exit
// cancel between calls, so passing an earlier result as crc continues that checksum over further
// data.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Appends one PNG chunk: big-endian body length, four-character type, body, checksum. type must
// have at least four readable characters.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    const auto n = static_cast<uint32_t>(body.size());
    const uint8_t len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), len, len + 4);
    // Taken after the length is written, because the checksum covers the type and body but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t c = crc32(out.data() + start, out.size() - start);
    const uint8_t cb[4] = {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    out.insert(out.end(), cb, cb + 4);
}

// Packs pixel i as 0xRRGGBB and drops alpha, so pixels that differ only in alpha share a palette
// entry.
uint32_t rgbAt(const ImageData& img, size_t i) {
    const uint8_t* p = &img.pixels[i * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
}  // namespace

bool writePalettePng(const std::string& path, const ImageData& image, std::string& err) {
    if (image.empty()) {
        err = path + ": empty image";
        return false;
    }
    const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // The colours themselves while there are 256 or fewer.
    std::vector<uint32_t> palette;
    std::unordered_map<uint32_t, uint8_t> exact;
    // Stops at the 257th distinct colour, which is enough to rule out the exact palette without
    // scanning the rest.
    for (size_t i = 0; i < n && exact.size() <= 256; ++i) exact.emplace(rgbAt(image, i), 0);
    std::vector<uint8_t> index(n);
    if (exact.size() <= 256) {
        // Slots follow the map's iteration order; at most 256 entries keep them within 0 to 255,
        // so they fit a byte.
        for (auto& [rgb, slot] : exact) {
            slot = static_cast<uint8_t>(palette.size());
            palette.push_back(rgb);
        }
        for (size_t i = 0; i < n; ++i) index[i] = exact[rgbAt(image, i)];
    } else {
        // The most common 5-bit cells, each drawn in the mean of its pixels; every cell then takes the
        // nearest of those.
        constexpr size_t kCells = 32768;
        std::vector<uint32_t> count(kCells, 0);
        std::vector<std::array<uint64_t, 3>> sum(kCells, {0, 0, 0});
        // Keeps the top five bits of each channel in a 15-bit number. For example 0xFF8040 gives
        // 31, 16 and 8, so cell 31 * 1024 + 16 * 32 + 8 = 32264, below kCells.
        auto cellOf = [](uint32_t rgb) {
            return (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F);
        };
        for (size_t i = 0; i < n; ++i) {
            const uint32_t rgb = rgbAt(image, i), c = cellOf(rgb);
            ++count[c];
            sum[c][0] += rgb >> 16, sum[c][1] += rgb >> 8 & 0xFF, sum[c][2] += rgb & 0xFF;
        }
        std::vector<uint32_t> cells;
        for (uint32_t c = 0; c < kCells; ++c)
            if (count[c]) cells.push_back(c);
        std::vector<uint32_t> chosen = cells;
        // Equal counts fall back to the cell number, so the same picture gives the same palette
        // order.
        std::sort(chosen.begin(), chosen.end(),
                  [&](uint32_t a, uint32_t b) { return count[a] != count[b] ? count[a] > count[b] : a < b; });
        // Nearby colours share cells, so even more than 256 colours may fill fewer than 256 cells;
        // the minimum keeps resize from adding bogus ones.
        chosen.resize(std::min<size_t>(chosen.size(), 256));
        for (uint32_t c : chosen) {
            const auto m = [&](int k) {
                return static_cast<uint32_t>(sum[c][static_cast<size_t>(k)] / count[c]);
            };
            palette.push_back(m(0) << 16 | m(1) << 8 | m(2));
        }
        std::vector<uint8_t> nearest(kCells, 0);
        // Only occupied cells are matched, which keeps count[c] nonzero in the divisions. The
        // others stay 0 and are never looked up, since each pixel's cell is occupied.
        for (uint32_t c : cells) {
            const int r = int(sum[c][0] / count[c]), g = int(sum[c][1] / count[c]),
                      b = int(sum[c][2] / count[c]);
            int best = 0, bestD = 1 << 30;
            for (size_t k = 0; k < palette.size(); ++k) {
                const int dr = r - int(palette[k] >> 16), dg = g - int(palette[k] >> 8 & 0xFF),
                          db = b - int(palette[k] & 0xFF);
                // Weighted squared distance, with green counting most and blue least. Its maximum,
                // 7 * 255 * 255 = 455175, stays below the starting bestD.
                const int d = 2 * dr * dr + 4 * dg * dg + db * db;
                // The strict comparison leaves ties with the earlier entry, which is the more
                // common cell.
                if (d < bestD) bestD = d, best = static_cast<int>(k);
            }
            nearest[c] = static_cast<uint8_t>(best);
        }
        for (size_t i = 0; i < n; ++i) index[i] = nearest[cellOf(rgbAt(image, i))];
    }
    // Rows of indices, each after its filter byte (none: indices do not predict their neighbours).
    std::vector<uint8_t> raw;
    // One extra byte per row for the filter: a 3 by 2 picture takes 8 bytes.
    raw.reserve(n + static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto row = index.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * image.width);
        raw.insert(raw.end(), row, row + image.width);
    }
    int zlen = 0;
    unsigned char* z = stbi_zlib_compress(raw.data(), static_cast<int>(raw.size()), &zlen, 9);
    if (!z) {
        err = path + ": cannot compress the picture";
        return false;
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    // After the big-endian size come bit depth 8 and colour type 3 (palette), then default
    // compression and filtering and no interlacing.
    chunk(png, "IHDR",
          {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24),
           uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, 3, 0, 0, 0});
    std::vector<uint8_t> plte;
    for (uint32_t rgb : palette)
        plte.insert(plte.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    // PNG requires the palette before the image data that indexes it.
    chunk(png, "PLTE", plte);
    chunk(png, "IDAT", std::vector<uint8_t>(z, z + zlen));
    // The compressor's buffer belongs to the caller; the chunk above already holds a copy.
    STBIW_FREE(z);
    chunk(png, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f) std::fclose(f);
    if (!ok) err = path + ": cannot write the PNG";
    return ok;
}

ImageData solidImage(int w, int h, Color c) {
    ImageData img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    // Clamping first keeps the rounded result within a byte; 0.5 becomes 127.5 and rounds to 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    for (size_t i = 0; i < img.pixels.size(); i += 4) std::memcpy(&img.pixels[i], px, 4);
    return img;
}

// Draws a white disc filling a square of twice the radius, with its shape held only in alpha. A
// radius below 1 is treated as 1.
ImageData roundedCornerImage(int radius) {
    radius = std::max(radius, 1);
    int side = radius * 2;
    const float rf = static_cast<float>(radius);
    ImageData img = solidImage(side, side, Color{1, 1, 1, 0});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Pixel centres at +0.5; a one-pixel ramp at the rim antialiases the edge.
            float dx = static_cast<float>(x) + 0.5f - rf, dy = static_cast<float>(y) + 0.5f - rf;
            float d = std::sqrt(dx * dx + dy * dy);
            // Alpha is half where the distance equals the radius, full half a pixel inside and
            // zero half a pixel outside. With radius 1 every pixel centre lies about 0.707 from
            // the middle, giving 0.793 and a stored alpha of 202.
            float a = std::clamp(rf - d + 0.5f, 0.0f, 1.0f);
            img.pixels[(static_cast<size_t>(y) * side + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(a * 255));
        }
    return img;
}

}  // namespace engine

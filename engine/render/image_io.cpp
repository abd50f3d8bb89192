/*
 * Reads and writes image files through stb and makes simple images in memory. All pixels are 8-bit
 * RGBA with no row padding, so pixel (x, y) starts at byte (y * width + x) * 4. The stb
 * implementation macros belong in a single source file, or its functions would be defined twice at
 * link time.
 */
#include "engine/render/image_io.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // The last argument makes stb deliver four channels whatever the file holds; `n` only receives
    // the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        err = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
        return false;
    }
    out.width = w;
    out.height = h;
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

ImageData solidImage(int w, int h, Color c) {
    ImageData img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    // Clamps first, so values outside 0 to 1 cannot wrap in the cast; 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    for (size_t i = 0; i < img.pixels.size(); i += 4) std::memcpy(&img.pixels[i], px, 4);
    return img;
}

ImageData roundedCornerImage(int radius) {
    radius = std::max(radius, 1);
    int side = radius * 2;
    const float rf = static_cast<float>(radius);
    // White even where transparent, so only alpha needs writing below.
    ImageData img = solidImage(side, side, Color{1, 1, 1, 0});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Pixel centres at +0.5; a one-pixel ramp at the rim antialiases the edge.
            float dx = static_cast<float>(x) + 0.5f - rf, dy = static_cast<float>(y) + 0.5f - rf;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(rf - d + 0.5f, 0.0f, 1.0f);
            img.pixels[(static_cast<size_t>(y) * side + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(a * 255));
        }
    return img;
}

}  // namespace engine

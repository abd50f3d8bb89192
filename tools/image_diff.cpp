// Compares two pictures of the same size pixel by pixel:
//   image-diff A.png B.png [TOLERANCE [MASK.png]]
// prints the share of pixels whose every channel differs by at most TOLERANCE (8 unless given), the
// largest difference and how many pixels are beyond it (white in MASK.png when asked for); exits 2 when the
// pictures cannot be compared.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/image_io.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: image-diff A.png B.png [TOLERANCE]\n");
        return 2;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 8;
    engine::ImageData a, b;
    std::string err;
    if (!engine::loadImage(argv[1], a, err) || !engine::loadImage(argv[2], b, err)) {
        std::fprintf(stderr, "image-diff: %s\n", err.c_str());
        return 2;
    }
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) {
        std::fprintf(stderr, "image-diff: %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
        return 2;
    }
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    engine::ImageData mask = engine::solidImage(a.width, a.height, engine::Color{0, 0, 0, 1});
    size_t beyond = 0;
    int largest = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(a.pixels[i * 4 + c]) - int(b.pixels[i * 4 + c])));
        largest = std::max(largest, worst);
        if (worst > tolerance) {
            ++beyond;
            for (size_t c = 0; c < 3; ++c) mask.pixels[i * 4 + c] = 255;
        }
    }
    std::printf("within %d: %.4f %%  beyond: %zu of %zu pixels  largest difference %d\n", tolerance,
                100.0 * static_cast<double>(pixels - beyond) / static_cast<double>(pixels), beyond, pixels,
                largest);
    if (argc > 4 && !engine::writePng(argv[4], mask, err)) {
        std::fprintf(stderr, "image-diff: %s\n", err.c_str());
        return 2;
    }
    return 0;
}

// Rewrites opaque PNG pictures as indexed PNGs of at most 256 colours, in place, so that pictures the
// repository keeps (the gallery) stay small:
//   png-palette FILE.png ...
#include <cstdio>
#include <string>

#include "engine/render/image_io.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: png-palette FILE.png ...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        engine::ImageData img;
        std::string err;
        if (!engine::loadImage(argv[i], img, err) || !engine::writePalettePng(argv[i], img, err)) {
            std::fprintf(stderr, "png-palette: %s\n", err.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

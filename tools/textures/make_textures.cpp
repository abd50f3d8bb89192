// Writes the game's generated surface textures as PNG files: make_textures OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/image_io.hpp"
#include "engine/render/texture_gen.hpp"

// Exit codes: 2 for wrong usage, 1 when at least one texture failed, 0 when all were written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures OUT_DIR\n");
        return 2;
    }
    // With ec passed in, a failure here does not throw; a directory that can't be used shows up as
    // failed writes below.
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    int failed = 0;
    for (std::string_view name : engine::kGeneratedTextures) {
        std::string path = std::string(argv[1]) + "/" + std::string(name) + ".png", err;
        if (!engine::writePng(path, engine::generateTexture(name), err)) {
            std::fprintf(stderr, "make_textures: %s\n", err.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

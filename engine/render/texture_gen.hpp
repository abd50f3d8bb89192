#pragma once
// The game's surface textures, made from seeded noise rather than drawn: the build runs
// tools/textures to write them as <build>/assets/textures/<name>.png, and materials name them as
// "textures/<name>.png". Every one tiles: its left edge continues its right, its top its bottom.
// Most are grey detail around light values so a material's colour tints them; the hazard stripes
// carry their own yellow and black.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/render_types.hpp"

namespace engine {

inline constexpr std::array<std::string_view, 13> kGeneratedTextures = {
    "dirt",       "mud",         "gravel",         "stones", "sand", "asphalt", "concrete",
    "tyre_tread", "track_tread", "hazard_stripes", "wood",   "rust", "grass"};

// Pictures the build draws beside the textures (tools/textures), found the same way but not tiling and
// of their own sizes; there is no stand-in for one that is missing.
inline constexpr std::array<std::string_view, 9> kGeneratedPictures = {
    "logo",          "coin",       "mode_coin",  "icon_pause", "icon_back",
    "icon_settings", "icon_store", "icon_reset", "icon_camera"};

// Pixels a side of every generated texture.
inline constexpr int kGeneratedTextureSize = 256;

// The texture `name` (one of kGeneratedTextures); empty for any other name. The same name and seed
// give the same pixels on every run and machine.
ImageData generateTexture(std::string_view name, uint32_t seed = 1);

// The generated name an asset path stands for ("textures/dirt.png" -> "dirt"), or empty.
std::string_view generatedTextureName(std::string_view assetPath);

// Where the generated textures are: `option` when given; else <folder of the executable>/../assets/
// textures when it exists (the build writes them beside <build>/bin); else the build folder this
// library was compiled for.
std::string findGeneratedTexturesDir(const std::string& option = {});

}  // namespace engine

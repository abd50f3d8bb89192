#pragma once
// PNG in and out, and textures made in code.
#include <string>

#include "engine/render/render_types.hpp"

namespace engine {

// Any image stb_image reads, converted to RGBA8. False with `err` set on failure.
bool loadImage(const std::string& path, ImageData& out, std::string& err);
bool writePng(const std::string& path, const ImageData& image, std::string& err);
// An opaque picture as an indexed PNG of at most 256 colours (alpha is dropped), for pictures committed
// to the repository: an image of 256 colours or fewer keeps them exactly; a richer one takes the 256 most
// common colours (to 5 bits a channel) and draws every pixel in the nearest of them.
bool writePalettePng(const std::string& path, const ImageData& image, std::string& err);

// A w x h image of one colour.
ImageData solidImage(int w, int h, Color c);
// A white antialiased disc of the given radius: drawn as nine slices (its quadrants in the corners) it gives
// a rounded rectangle of any size.
ImageData roundedCornerImage(int radius);

}  // namespace engine

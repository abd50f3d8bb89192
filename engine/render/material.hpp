#pragma once
// Materials: a colour, an optional main texture with offset and scale, emission, and for the sky a
// vertical gradient. Content keeps them in assets/materials/<name>.json:
//   { "color": "#C8A040", "mainTexture": "textures/dirt.png", "textureOffset": [0, 0],
//     "textureScale": [4, 4], "emission": "#000000", "transparent": false, "additive": false,
//     "unlit": false, "gradient": false, "horizonColor": "#FFFFFF" }
// Every key is optional. A renderer's field names one by path ("machines/yellow_paint"); the library
// loads each file once and shares it. Asking a renderer for its own material copies the shared one.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/codec.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_types.hpp"

namespace engine {

class Runtime;
class RenderSystem;

class Material {
  public:
    std::string name;
    Color color;
    std::string mainTexture;  // asset path; empty = none
    Vec2 textureOffset{0.0f};
    Vec2 textureScale{1.0f};
    Color emission{0, 0, 0, 1};
    // Drawn after opaque things without writing depth; additive adds light (glows, sparks).
    bool transparent = false;
    bool additive = false;
    // Ignores lights and shadows: colour and emission only.
    bool unlit = false;
    // A sky material: colour at the zenith, horizonColor at the horizon and below.
    bool gradient = false;
    Color horizonColor;

    // Resolved from mainTexture by the scene renderer on first use; reset when the path changes.
    TextureId texture;
    std::string resolvedTexture;

    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }
};

using MaterialPtr = std::shared_ptr<Material>;

// A mainTexture naming the renderer's generated radial glow instead of a file.
inline constexpr const char* kGlowTexture = "builtin:glow";

// An editor-set material field: the path as written, and the material once resolved.
struct MaterialRef {
    std::string path;
    MaterialPtr material;
    bool empty() const { return path.empty() && !material; }
};

template <>
struct CodecFor<MaterialRef> {
    static const FieldCodec& get();
};

// Reads assets/materials/<path>.json afresh; null with `err` ("materials/x.json: /key: reason").
MaterialPtr readMaterial(Runtime& rt, const std::string& path, std::string& err);
// Whether a mainTexture names something the renderer can find: a built-in, a file under the assets
// folder, or a generated texture.
bool textureAvailable(Runtime& rt, const std::string& texturePath);
// What the asset checker asks of a material file: that it reads, and that its texture exists or is
// generated. False with `err` naming the file and the key.
bool checkMaterial(Runtime& rt, const std::string& path, std::string& err);

// Materials by path, loaded once per runtime.
class MaterialLibrary {
  public:
    // Loads assets/materials/<path>.json ("builtin/glow" is made in code). A missing or broken file logs one
    // error and gives null.
    MaterialPtr load(Runtime& rt, const std::string& path);
    // Fills a reference's material from its path when not done yet; returns the material (or null).
    MaterialPtr resolve(Runtime& rt, MaterialRef& ref);
    // The material used where none is given: plain light grey.
    const MaterialPtr& defaultMaterial();
    size_t size() const { return byPath_.size(); }

  private:
    std::unordered_map<std::string, MaterialPtr> byPath_;
    MaterialPtr default_;
};

}  // namespace engine

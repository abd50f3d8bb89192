#pragma once
// What the scene pass hands a backend for one camera: matrices, the sky, lights, fog, and the draw list.
// Draws of the same mesh, sub-mesh and material are already merged into one instanced draw, and the
// shadow pass's casters into one per mesh; `instances` holds their model matrices back to back. Buffers are
// reused frame to frame.
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/render_types.hpp"

namespace engine {

class Mesh;
class Material;

// The textured layers a terrain blends by its mesh's splat weights: each layer's texture, tinted by its
// colour, repeats every `tile` metres.
struct SplatLayers {
    static constexpr int kMax = 4;
    int count = 0;
    TextureId texture[kMax];
    Color color[kMax];
    float tile[kMax] = {4, 4, 4, 4};
};

struct SceneDraw {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    TextureId texture;  // the material's main texture, or the white one
    // The material's texture transform when the draw was made: uv * scale + offset.
    Vec2 textureOffset{0.0f};
    Vec2 textureScale{1.0f};
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    // Set on a terrain drawn with its layers' textures (its mesh carries the splat weights).
    const SplatLayers* splat = nullptr;
};

struct PointLightData {
    Vec3 position{0.0f};
    Color color;
    float range = 10;
    float intensity = 1;
};

inline constexpr int kMaxPointLights = 4;

struct SceneView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 cameraPosition{0.0f};
    Rect viewport;  // pixels, origin bottom-left
    float farClip = 1000;

    // Background: the sky (colour or vertical gradient), a solid colour, or nothing (depth only).
    enum class Clear { Sky, SolidColor, DepthOnly } clear = Clear::Sky;
    Color skyTop{0.45f, 0.62f, 0.85f, 1};
    Color skyHorizon{0.75f, 0.82f, 0.9f, 1};
    bool skyGradient = false;
    Color ambient{0.35f, 0.38f, 0.42f, 1};

    bool hasSun = false;
    Vec3 sunDirection{0, -1, 0};  // the way the light travels
    Color sunColor;
    float sunIntensity = 1;
    bool shadows = false;
    Mat4 lightViewProjection{1.0f};
    float shadowStrength = 0.8f;
    // The shadow map's side in texels, and whether its edges are softened (four taps, not one).
    int shadowMapSize = 2048;
    bool softShadows = true;
    // Light worked out per vertex, not per pixel (the cheapest tier).
    bool vertexLighting = false;

    PointLightData pointLights[kMaxPointLights];
    int pointLightCount = 0;

    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    float fogStart = 0;
    float fogEnd = 1000;

    std::vector<SceneDraw> opaque;
    std::vector<SceneDraw> transparent;  // back to front
    // What the shadow pass draws: every caster, in view or just outside it, merged by mesh and
    // sub-mesh alone (depth takes no material), so it needs far fewer calls than the view.
    std::vector<SceneDraw> shadowCasters;
    std::vector<Mat4> instances;
};

}  // namespace engine

/*
 * Makes the render types known to the registry under the names given here, in one call: first two
 * enumerations, then the records and components.
 */
#include "engine/render/registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/terrain.hpp"

namespace engine::render {

void registerComponents(Registry& reg) {
    // Each name is paired with the number it stands for, so a change to the enumerators must be
    // matched here.
    reg.enumeration<CameraClear>("CameraClear", {{"Sky", 0}, {"SolidColor", 1}, {"DepthOnly", 2}});
    reg.enumeration<LightType>("LightType", {{"Directional", 0}, {"Point", 1}});

    reg.add<TerrainLayer>("TerrainLayer");
    reg.add<MeshBlendShape>("MeshBlendShape");
    // A placed shape, the element type of the "parts" list that a MeshFilter merges into one mesh.
    reg.add<MeshPart>("MeshPart");
    reg.add<Renderer>("Renderer");
    reg.add<MeshFilter>("MeshFilter");
    reg.add<MeshRenderer>("MeshRenderer");
    reg.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    reg.add<Billboard>("Billboard");
    reg.add<Camera>("Camera");
    reg.add<Light>("Light");
    reg.add<Environment>("Environment");
    reg.add<ParticleSystem>("ParticleSystem");
    reg.add<TrailRenderer>("TrailRenderer");
    reg.add<LensFlare>("LensFlare");
    reg.add<Terrain>("Terrain");
}

}  // namespace engine::render

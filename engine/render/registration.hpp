#pragma once
// Registers the 3D types: Renderer, MeshFilter, MeshRenderer, SkinnedMeshRenderer, Camera, Light,
// Environment, ParticleSystem, TrailRenderer, LensFlare, Billboard, Terrain.
namespace engine {
class Registry;
namespace render {
void registerComponents(Registry& reg);
}
}  // namespace engine

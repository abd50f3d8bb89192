#include "engine/core/registration.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/terrain.hpp"

namespace engine::render {

namespace {
// The fields every renderer has, registered on each type (so the access casts are to the real type).
template <class T>
TypeBuilder<T> renderer(Registry& reg, const char* name) {
    TypeBuilder<T> b = reg.type<T>(name);
    b.field("material", &Renderer::materialRef)
        .field("materials", &Renderer::materialRefs)
        .field("castShadows", &Renderer::castShadows)
        .field("receiveShadows", &Renderer::receiveShadows);
    return b;
}
}  // namespace

void registerComponents(Registry& reg) {
    reg.enumeration<CameraClear>("CameraClear", {{"Sky", 0}, {"SolidColor", 1}, {"DepthOnly", 2}});
    reg.enumeration<LightType>("LightType", {{"Directional", 0}, {"Point", 1}});
    reg.record<TerrainLayer>("TerrainLayer").field("color", &TerrainLayer::color);

    reg.type<MeshFilter>("MeshFilter")
        .field("primitive", &MeshFilter::primitive)
        .field("size", &MeshFilter::size)
        .field("radius", &MeshFilter::radius)
        .field("height", &MeshFilter::height)
        .field("segments", &MeshFilter::segments)
        .field("divisions", &MeshFilter::divisions)
        .field("file", &MeshFilter::file);

    renderer<MeshRenderer>(reg, "MeshRenderer");
    renderer<SkinnedMeshRenderer>(reg, "SkinnedMeshRenderer");
    renderer<Billboard>(reg, "Billboard").field("size", &Billboard::size);

    reg.type<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("rect", &Camera::rect);

    reg.type<Light>("Light")
        .field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength);

    reg.type<Environment>("Environment")
        .field("ambientSkyColor", &Environment::ambientSkyColor)
        .field("skyMaterial", &Environment::skyMaterial)
        .field("fog", &Environment::fog)
        .field("fogColor", &Environment::fogColor)
        .field("fogStartFraction", &Environment::fogStartFraction)
        .field("shadowDistance", &Environment::shadowDistance);

    renderer<ParticleSystem>(reg, "ParticleSystem")
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("looping", &ParticleSystem::looping)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("burst", &ParticleSystem::burst)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSizeX", &ParticleSystem::startSizeX)
        .field("startSizeY", &ParticleSystem::startSizeY)
        .field("startColor", &ParticleSystem::startColor)
        .field("force", &ParticleSystem::force)
        .field("spread", &ParticleSystem::spread)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("worldSpace", &ParticleSystem::worldSpace)
        .op("Play", &ParticleSystem::play)
        .op("Stop", &ParticleSystem::stopEmitting)
        .op("Clear", &ParticleSystem::clear)
        .op("Emit", &ParticleSystem::emit);

    renderer<TrailRenderer>(reg, "TrailRenderer")
        .field("emitting", &TrailRenderer::emitting)
        .field("time", &TrailRenderer::time)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("color", &TrailRenderer::color)
        .field("maxPoints", &TrailRenderer::maxPoints)
        .op("Clear", &TrailRenderer::clear);

    reg.type<LensFlare>("LensFlare")
        .field("brightness", &LensFlare::brightness)
        .field("color", &LensFlare::color)
        .field("size", &LensFlare::size);

    renderer<Terrain>(reg, "Terrain")
        .field("size", &Terrain::size)
        .field("heightmapResolution", &Terrain::heightmapResolution)
        .field("alphamapResolution", &Terrain::alphamapResolution)
        .field("layers", &Terrain::layers)
        .field("initialHeight", &Terrain::initialHeight);
}

}  // namespace engine::render

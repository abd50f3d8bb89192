/*
 * Keeps in memory what a drawing backend would send to the graphics card, so a headless run can be
 * inspected afterwards. Textures live in a map under increasing ids and stay until destroyed,
 * while beginFrame empties the record of the frame. drawUi and drawScene then append copies of
 * what they are given and raise the counters as they go.
 */
#include "engine/render/render_backend.hpp"

#include <algorithm>
#include <cctype>

#include "engine/render/mesh.hpp"

namespace engine {

TextureId NullBackend::createTexture(const ImageData& image, TextureFilter filter) {
    // An image needs four bytes a pixel: 2 by 2 with fewer than 16 bytes gives the null id and
    // uses up no id.
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) return {};
    uint32_t id = nextId_++;
    textures_[id] = {image, filter};
    stats_.textures = static_cast<int>(textures_.size());
    return TextureId{id};
}

void NullBackend::destroyTexture(TextureId t) {
    textures_.erase(t.id);
    stats_.textures = static_cast<int>(textures_.size());
}

Vec2 NullBackend::textureSize(TextureId t) const {
    auto it = textures_.find(t.id);
    return it == textures_.end() ? Vec2(0) : Vec2(it->second.image.width, it->second.image.height);
}

const ImageData* NullBackend::texture(TextureId t) const {
    auto it = textures_.find(t.id);
    return it == textures_.end() ? nullptr : &it->second.image;
}

void NullBackend::beginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    clear_ = clear;
    ++frames_;
    // The texture counter is left alone, because it counts live textures and not work done this
    // frame.
    stats_.drawCalls = 0;
    stats_.triangles = 0;
    vertices_.clear();
    commands_.clear();
    // Only the count goes back; the old views stay in views_ so that drawScene can reuse their
    // storage.
    sceneViews_ = 0;
}

void NullBackend::drawScene(const SceneView& v) {
    if (static_cast<size_t>(sceneViews_) == views_.size()) views_.emplace_back();
    SceneView& dst = views_[static_cast<size_t>(sceneViews_++)];
    // Copy-assignment reuses the vectors' storage, but grows a vector to exactly the new size; given
    // the room the scene pass keeps for its own lists (made at load), the copies stop allocating as
    // soon as those do.
    auto room = [](auto& to, const auto& from) {
        // For example, 100 items from a source with capacity 120 reserve max(120, 150) = 150.
        if (to.capacity() < from.size()) to.reserve(std::max(from.capacity(), from.size() + from.size() / 2));
    };
    room(dst.opaque, v.opaque);
    room(dst.transparent, v.transparent);
    room(dst.instances, v.instances);
    room(dst.shadowCasters, v.shadowCasters);
    dst = v;
    countSceneView(v, stats_);
}

void NullBackend::drawUi(const UiBatch& batch) {
    // Same counting as the GL backend: one call per command, indices / 3 triangles.
    vertices_.insert(vertices_.end(), batch.vertices().begin(), batch.vertices().end());
    for (const UiDrawCmd& c : batch.commands()) {
        // A command with a dead texture is dropped, though its batch's vertices were already
        // added.
        if (c.indexCount == 0 || !textures_.count(c.texture.id)) continue;
        commands_.push_back(c);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(c.indexCount / 3);
    }
}

void countSceneView(const SceneView& v, FrameStats& stats) {
    auto add = [&](const SceneDraw& d) {
        ++stats.drawCalls;
        // Three indices make a triangle: 36 indices drawn with 10 instances add 12 * 10 = 120.
        const int perInstance = static_cast<int>(d.mesh->triangles(d.subMesh).size() / 3);
        stats.triangles += perInstance * static_cast<int>(d.instanceCount);
    };
    for (const SceneDraw& d : v.opaque) add(d);
    for (const SceneDraw& d : v.transparent) add(d);
    if (v.shadows)
        for (const SceneDraw& d : v.shadowCasters) add(d);
}

bool isSoftwareRenderer(const std::string& glRenderer) {
    std::string lower(glRenderer);
    // The unsigned char cast matters, since tolower is undefined for negative values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("llvmpipe") != std::string::npos || lower.find("softpipe") != std::string::npos;
}

}  // namespace engine

#pragma once
// Plain data shared by the render backends and what feeds them: images, texture handles, the screen, and
// the batch of 2D quads the UI is drawn with.
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// RGBA8 pixels, rows from the top.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y) counted from the top-left corner.
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A texture owned by a backend. 0 is "none".
struct TextureId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureId&) const = default;
};

// Repeat: smooth, mipmapped and wrapping, for surfaces that tile a texture many times.
enum class TextureFilter { Linear, Nearest, Repeat };

// Axis-aligned rectangle in pixels, origin bottom-left.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// The drawable surface: size in pixels and the part of it not covered by notches and rounded corners.
struct ScreenInfo {
    int width = 1280;
    int height = 720;
    Rect safeArea{0, 0, 1280, 720};
};

struct UiVertex {
    Vec2 position;  // pixels, origin bottom-left
    Vec2 uv;        // texture coordinates, v = 0 at the top row of the image
    Color color;
};

// One draw call: a run of indices sharing a texture and a clip rectangle.
// A part of a texture: uv0 and uv1 are its corners, at the image's top-left and bottom-right.
struct UiSprite {
    TextureId texture;
    Vec2 uv0{0.0f}, uv1{1.0f};
    // The texture coordinate of a point of the part given from 0 to 1 across it.
    Vec2 at(Vec2 uv) const { return uv0 + (uv1 - uv0) * uv; }
};

struct UiDrawCmd {
    TextureId texture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clipped = false;
    Rect clip;
};

// Quads and fans of the UI in painting order. Buffers keep their capacity across frames, so a steady
// frame allocates nothing.
class UiBatch {
  public:
    void clear() {
        vertices_.clear();
        indices_.clear();
        commands_.clear();
    }
    // Clipping applies to what is added next; pass nullptr to stop clipping.
    void setClip(const Rect* clip) {
        clipped_ = clip != nullptr;
        if (clip) clip_ = *clip;
    }
    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    void quad(TextureId tex, const Vec2 (&p)[4], const Vec2 (&uv)[4], Color c) {
        uint32_t base = begin(tex, 6);
        for (int i = 0; i < 4; ++i) vertices_.push_back({p[i], uv[i], c});
        const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        for (uint32_t i : idx) indices_.push_back(base + i);
    }
    // A convex polygon drawn as a fan from its first point.
    void fan(TextureId tex, const Vec2* p, const Vec2* uv, int n, Color c) {
        if (n < 3) return;
        uint32_t base = begin(tex, static_cast<uint32_t>(n - 2) * 3);
        for (int i = 0; i < n; ++i) vertices_.push_back({p[i], uv[i], c});
        for (int i = 1; i + 1 < n; ++i) {
            indices_.push_back(base);
            indices_.push_back(base + static_cast<uint32_t>(i));
            indices_.push_back(base + static_cast<uint32_t>(i) + 1);
        }
    }

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<UiDrawCmd>& commands() const { return commands_; }
    bool empty() const { return indices_.empty(); }

  private:
    // Starts or extends the current command; returns the index of the first new vertex.
    uint32_t begin(TextureId tex, uint32_t indexCount) {
        bool same = !commands_.empty() && commands_.back().texture == tex &&
                    commands_.back().clipped == clipped_ && (!clipped_ || commands_.back().clip == clip_);
        if (!same) commands_.push_back({tex, static_cast<uint32_t>(indices_.size()), 0, clipped_, clip_});
        commands_.back().indexCount += indexCount;
        return static_cast<uint32_t>(vertices_.size());
    }

    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UiDrawCmd> commands_;
    bool clipped_ = false;
    Rect clip_;
};

// Counters of the last frame submitted to a backend.
struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int textures = 0;  // live textures
};

}  // namespace engine

#pragma once
// What the renderer needs from a graphics API. A frame is beginFrame, then the passes in order (the 3D
// scene first when there is one, the UI last), then endFrame. The GL backend draws; the null backend
// keeps the same state (textures, frame size, what was submitted, the counters) and draws nothing, so
// headless runs and tests see everything but pixels.
#include <string>
#include <unordered_map>

#include "engine/render/render_types.hpp"
#include "engine/render/scene_types.hpp"

namespace engine {

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;

    // Takes RGBA8 pixels, rows from the top. Returns a null id on failure.
    virtual TextureId createTexture(const ImageData& image, TextureFilter filter = TextureFilter::Linear) = 0;
    virtual void destroyTexture(TextureId t) = 0;
    // Size of a live texture, or {0, 0}.
    virtual Vec2 textureSize(TextureId t) const = 0;

    virtual void beginFrame(int width, int height, Color clear) = 0;
    virtual void drawUi(const UiBatch& batch) = 0;
    // One camera's view of the 3D scene (with its shadow pass), in camera order, before the UI.
    virtual void drawScene(const SceneView& view) = 0;
    virtual void endFrame() = 0;

    // The last finished frame as RGBA8 rows from the top; false when this backend has no pixels.
    virtual bool readPixels(ImageData& out) = 0;

    // Counters of the frame being drawn (or the last one, after endFrame).
    const FrameStats& stats() const { return stats_; }

  protected:
    FrameStats stats_;
};

class NullBackend : public RenderBackend {
  public:
    const char* name() const override { return "null"; }
    TextureId createTexture(const ImageData& image, TextureFilter filter) override;
    void destroyTexture(TextureId t) override;
    Vec2 textureSize(TextureId t) const override;
    void beginFrame(int width, int height, Color clear) override;
    void drawUi(const UiBatch& batch) override;
    void drawScene(const SceneView& view) override;
    void endFrame() override {}
    bool readPixels(ImageData&) override { return false; }

    // What a test may ask about.
    const ImageData* texture(TextureId t) const;
    int frameWidth() const { return width_; }
    int frameHeight() const { return height_; }
    Color clearColor() const { return clear_; }
    uint64_t framesBegun() const { return frames_; }
    // Everything submitted since beginFrame, in order (command indices refer to their own submission).
    const std::vector<UiVertex>& uiVertices() const { return vertices_; }
    const std::vector<UiDrawCmd>& uiCommands() const { return commands_; }
    // The scene views drawn since beginFrame, in order (copies; their pointers are valid for the frame).
    int sceneViewCount() const { return sceneViews_; }
    const SceneView& sceneView(int i) const { return views_[static_cast<size_t>(i)]; }

  private:
    struct Tex {
        ImageData image;
        TextureFilter filter;
    };
    std::unordered_map<uint32_t, Tex> textures_;
    uint32_t nextId_ = 1;
    int width_ = 0, height_ = 0;
    Color clear_;
    uint64_t frames_ = 0;
    std::vector<UiVertex> vertices_;
    std::vector<UiDrawCmd> commands_;
    std::vector<SceneView> views_;  // grows, never shrinks, so a steady frame allocates nothing
    int sceneViews_ = 0;
};

// Whether a GL renderer's name (GL_RENDERER) is one of the software rasterisers, llvmpipe or softpipe:
// a machine that fills every pixel on its processor, for which the cheapest quality is made.
bool isSoftwareRenderer(const std::string& glRenderer);

// Counts a view the way every backend does: one call and its triangles per instanced draw, and the
// shadow pass's when shadows are on.
void countSceneView(const SceneView& v, FrameStats& stats);

}  // namespace engine

#pragma once
// OpenGL 3.3 core through libepoxy. Needs a current context (the window makes one) before init().
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/render_backend.hpp"

namespace engine {

class Mesh;
struct SceneDraw;

class GlBackend : public RenderBackend {
  public:
    GlBackend() = default;
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // Compiles the UI's shaders and makes its buffers (the 3D scene's are made on its first view). False
    // with `err` set when the context cannot.
    bool init(std::string& err);
    const char* name() const override { return "gl"; }
    // What the context names its renderer (GL_RENDERER), e.g. "llvmpipe (LLVM 15.0.7, 256 bits)".
    std::string rendererName() const;

    TextureId createTexture(const ImageData& image, TextureFilter filter) override;
    void destroyTexture(TextureId t) override;
    Vec2 textureSize(TextureId t) const override;
    void beginFrame(int width, int height, Color clear) override;
    void drawUi(const UiBatch& batch) override;
    void drawScene(const SceneView& view) override;
    void endFrame() override;
    // Reads the back buffer: call after endFrame and before the window swaps.
    bool readPixels(ImageData& out) override;

    static constexpr int kShadowMapSize = 2048;  // until a view asks for another size

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
        size_t vboBytes = 0, eboBytes = 0;
        int floatsPerVertex = 0;                       // 12, or 16 with a terrain's splat weights
        std::vector<uint32_t> firstIndex, indexCount;  // per sub-mesh
    };
    struct SceneGl;
    struct SceneGlDeleter {
        void operator()(SceneGl* s) const;
    };
    GpuMesh* upload(const Mesh& m);
    void bindInstances(GpuMesh& g, uint32_t firstInstance);
    // Uploads (when stale), binds and draws one scene draw's sub-mesh for all its instances.
    void drawInstanced(const SceneDraw& d);
    bool initScene(std::string& err);
    void evictMeshes();

    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::vector<float> scratch_;
    std::vector<uint32_t> scratchIdx_;
    std::unique_ptr<SceneGl, SceneGlDeleter> scene_;
    uint64_t frameNo_ = 0;

    struct Tex {
        unsigned name;
        int w, h;
        bool mipmapped;  // tiled (repeat) textures, which the cheapest tier samples from one mip level
        bool white;      // one white texel: the cheapest tier reads no texture for it
    };
    std::unordered_map<uint32_t, Tex> textures_;
    uint32_t nextId_ = 1;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
    int uScreen_ = -1, uTex_ = -1;
    size_t vboBytes_ = 0, eboBytes_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine

#pragma once
// The 3D scene pass. Renderers, cameras, lights and lens flares register with it while enabled. Once a
// frame it merges the renderers that keep still into scenery batches (one mesh per look and grid cell,
// and one shadow mesh per cell); then it draws every enabled camera in depth order: culls the grid's
// cells and the renderers drawn by themselves against the view, merges draws of the same mesh and
// material into instanced draws (and the shadow pass's by mesh alone), picks the sun and the nearest
// point lights, fits the sun's shadow map around what the camera sees, and hands the view to the
// backend. Lens flares are drawn last as screen-space glows.
//
// The look of the scene (ambient colour, sky, fog) is in settings(); scenes set it with an Environment
// component and code can change it at any time.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/system.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_types.hpp"

namespace engine {

class Camera;
class Light;
class Renderer;
class LensFlare;
class BlobShadow;
class DrawSink;
class Registry;

struct RenderSettings {
    Color ambientSkyColor{0.35f, 0.38f, 0.42f, 1};
    // Colour, or vertical gradient when the material says so. Null: a plain default sky.
    MaterialPtr skyMaterial;
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    // Fog starts at this fraction of the camera's far clip plane and is full at the plane, so a shorter
    // far plane (a lower quality) fades out instead of cutting off.
    float fogStartFraction = 0.6f;
    // How far from the camera the sun's shadow map reaches (less if the far plane is nearer).
    float shadowDistance = 60;
    // The shadow map's side in texels (64 to 4096) and whether its edges are softened: a lower quality
    // draws a smaller map with hard edges, which a software rasteriser fills far faster.
    int shadowMapSize = 2048;
    bool softShadows = true;
    // Off: the sun casts no shadow map at all (the cheapest tier); blob shadows then stand in for it
    // under the objects that carry one.
    bool sunShadows = true;
    bool blobShadows = false;
    // Lighting worked out at the vertices instead of the pixels: far cheaper to fill on a software
    // rasteriser, a little flatter to look at.
    bool vertexLighting = false;
    // Terrains blend their layers' textures; off, they draw their material over the layers' colours
    // (one texture less per layer for every pixel of ground).
    bool terrainTextures = true;
};

class SceneRenderer : public System, public RenderPass {
  public:
    explicit SceneRenderer(RenderSystem& rs);
    ~SceneRenderer() override;

    RenderSettings& settings() { return settings_; }
    MaterialLibrary& materials() { return materials_; }
    RenderSystem& renderSystem() { return rs_; }
    // Shared procedural meshes by a key of their shape and sizes.
    MeshPtr findPrimitive(const std::string& key) const;
    void keepPrimitive(const std::string& key, MeshPtr m) { primitives_[key] = std::move(m); }
    // The unit quad billboards draw.
    const Mesh& quadMesh();
    // The glow material effects draw with when they name none (loaded once).
    const MaterialPtr& effectMaterial(Runtime& rt);
    // Meshes from OBJ files under the assets folder, loaded once.
    MeshPtr loadObj(Runtime& rt, const std::string& assetPath);

    // The main camera (see Camera::main).
    Camera* mainCamera();
    // Enabled cameras on active objects, in drawing order.
    const std::vector<Camera*>& camerasInOrder();
    // The sun of the last frame, or null.
    Light* sun();

    // System
    void componentDestroyed(Component& c) override;
    void prepare(SceneObject& o) override;
    // RenderPass
    int order() const override { return kScenePassOrder; }
    void draw(Runtime& rt, RenderSystem& rs) override;

    // Registration (components call these from onEnable/onDisable).
    void add(Renderer* r);
    void remove(Renderer* r);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    void add(LensFlare* f);
    void remove(LensFlare* f);
    void add(BlobShadow* b);
    void remove(BlobShadow* b);
    size_t blobShadowCount() const { return blobs_.size(); }
    size_t rendererCount() const { return renderers_.size(); }
    // Scenery that keeps still is merged, per material and per cell of a square grid, into one mesh
    // each: this many batches hold this many renderers now (empty batches are kept for reuse).
    size_t batchCount() const;
    size_t batchedRenderers() const;
    // The grid's cells the last view looked into (the others were skipped with one test each).
    size_t cellsSeen() const { return cellsSeen_; }
    // Frames a renderer must keep still before it first joins a batch (each time it moves out of one,
    // it must keep still twice as long as before), and the grid's cell size in metres.
    static constexpr uint32_t kSettleFrames = 2;
    static constexpr uint32_t kMaxSettleFrames = 1024;
    static constexpr float kBatchCell = 256;
    // How many times the opaque order was sorted (it is kept while nothing drawn changes).
    uint64_t opaqueSorts() const { return sorts_; }

    // The glow texture lens flares and billboards use.
    TextureId glowTexture();

    std::weak_ptr<void> lifetimeToken() const { return token_; }

  private:
    struct Item {
        const Mesh* mesh;
        int subMesh;
        const Material* material;
        Mat4 model;
        bool castShadows, receiveShadows;
        bool shadowOnly;  // outside the view, drawn into the shadow map only
        float distance;   // to the camera, for sorting transparent things
        const SplatLayers* splat = nullptr;
    };
    // An item's place in the draw order: opaque ones by material, then mesh, sub-mesh and flags, so equal
    // draws sit together and merge; transparent ones back to front. Sorting these small keys instead of
    // the items keeps the sort cheap.
    struct Order {
        uint64_t major, minor;
        uint32_t index;
        bool operator<(const Order& o) const { return major != o.major ? major < o.major : minor < o.minor; }
    };
    class Sink;
    struct Batch {
        MaterialPtr material;
        bool cast = true, receive = true;
        int32_t cellX = 0, cellZ = 0;
        std::vector<Renderer*> members;
        Mesh mesh;
        bool dirty = false;
        // Room reserved for every renderer seen at load that may join: merging them allocates nothing.
        size_t plannedMembers = 0, plannedVertices = 0, plannedIndices = 0;
    };
    // A cell of the grid: the batches in it and the bounds around all of them, tested against the view
    // before any of its batches is.
    struct Cell {
        int32_t x = 0, z = 0;
        std::vector<uint32_t> batches;
        Bounds bounds;
        bool dirty = false;
        bool any = false;               // some batch of it has members
        std::unique_ptr<Mesh> casters;  // the casting batches' positions, for the shadow pass
    };
    void updateBatches();
    // The batch a renderer of this look and cell joins, made (with its cell) when there is none.
    uint32_t batchFor(const MaterialPtr& m, bool cast, bool receive, int32_t cx, int32_t cz);
    static void cellOf(const Mat4& model, int32_t& cx, int32_t& cz);
    // Counts a renderer's mesh into the batch it would join where it stands, and reserves the room.
    void plan(Renderer& r);
    void unplan(Renderer& r);
    void reservePlanned();
    bool planPending_ = false;
    size_t plannedItems_ = 0;
    // The most a frame's lists can hold: every renderer, planned or joined, with its casters, and every
    // batch and cell. The lists are made this big when renderers are planned and when they join.
    size_t mostItems() const;
    void join(Renderer& r);
    void leave(Renderer& r);
    void rebuild(Batch& b);
    template <class T>
    static void addTo(std::vector<T*>& list, T* p);
    template <class T>
    static void removeFrom(std::vector<T*>& list, T* p);
    void buildView(Runtime& rt, Camera& cam, SceneView& view);
    void reserveFor(SceneView& view);
    void drawFlares(Runtime& rt);
    void collectBlobs(DrawSink& sink);
    TextureId textureOf(Runtime& rt, Material& m);

    RenderSystem& rs_;
    std::weak_ptr<void> rsAlive_;
    RenderSettings settings_;
    MaterialLibrary materials_;
    std::unordered_map<std::string, MeshPtr> primitives_;
    std::unordered_map<std::string, MeshPtr> objMeshes_;
    MeshPtr quad_;
    MaterialPtr effectMaterial_;
    std::vector<Renderer*> renderers_;
    std::vector<Renderer*> loose_;  // this frame's renderers that are drawn by themselves
    std::vector<std::unique_ptr<Batch>> batches_;
    std::vector<Cell> cells_;
    std::vector<Camera*> cameras_, ordered_;
    std::vector<Light*> lights_;
    std::vector<LensFlare*> flares_;
    std::vector<BlobShadow*> blobs_;
    MeshPtr blobMesh_;
    MaterialPtr blobMaterial_;
    std::vector<Item> items_;
    std::vector<Order> opaqueOrder_, shadowOrder_, transparentOrder_;
    std::vector<Order> keys_, lastKeys_;  // this frame's and the sorted frame's keys, in item order
    uint64_t sorts_ = 0;
    size_t cellsSeen_ = 0;
    std::vector<Camera*> tagged_;
    SceneView view_;
    UiBatch glows_;
    TextureId glow_;
    Light* sun_ = nullptr;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// The scene renderer of a runtime, or null when it has none.
SceneRenderer* sceneRendererOf(Runtime& rt);

// Sets the scene's look when enabled: ambient colour, sky material, fog.
class Environment : public Component {
  public:
    static void describe(TypeBuilder<Environment>& b);
    Color ambientSkyColor{0.35f, 0.38f, 0.42f, 1};
    MaterialRef skyMaterial;
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    float fogStartFraction = 0.6f;
    float shadowDistance = 60;
    void onEnable() override;
};

}  // namespace engine

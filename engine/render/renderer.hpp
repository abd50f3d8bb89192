#pragma once
// The base of everything the scene pass draws. A renderer is drawn while it is enabled on an active
// object; it registers with the scene renderer when enabled and leaves when disabled. Its materials are
// shared until material() is asked for, which gives it a copy of its own that siblings do not see.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_gen.hpp"
#include "engine/render/scene_slot.hpp"
#include "engine/render/scene_types.hpp"

namespace engine {

class SceneRenderer;
class Camera;

// What a renderer adds for one camera.
class DrawSink {
  public:
    virtual ~DrawSink() = default;
    virtual void add(const Mesh& mesh, int subMesh, const MaterialPtr& material, const Mat4& model,
                     bool castShadows, bool receiveShadows) = 0;
    // A terrain whose mesh carries splat weights, with the layers they blend (textures named by asset
    // path in `texturePaths`, resolved into `layers` on first use). A sink that draws no splats takes
    // the mesh as a plain one.
    virtual void addSplat(const Mesh& mesh, const MaterialPtr& material, const Mat4& model, bool castShadows,
                          bool receiveShadows, SplatLayers& layers, const std::string* texturePaths) {
        (void)layers;
        (void)texturePaths;
        add(mesh, 0, material, model, castShadows, receiveShadows);
    }
    virtual const Camera& camera() const = 0;
    virtual Vec3 cameraPosition() const = 0;
    virtual Quat cameraRotation() const = 0;
};

class Renderer : public Component {
  public:
    static void describe(TypeBuilder<Renderer>& b);
    Renderer() = default;
    Renderer(const Renderer& o);

    bool castShadows = true;
    bool receiveShadows = true;

    // Slot 0; the list below, when not empty, holds one per sub-mesh and wins over it.
    MaterialRef materialRef;
    std::vector<MaterialRef> materialRefs;

    // The shared material of slot 0 (the default one when none is set or it failed to load).
    // Returned by reference: the draw pass reads these for every renderer every frame.
    const MaterialPtr& sharedMaterial();
    void setSharedMaterial(MaterialPtr m);
    // This renderer's own copy of slot 0, made on first call.
    MaterialPtr material();
    void setMaterial(MaterialPtr m) { setSharedMaterial(std::move(m)); }
    int materialCount() const;
    const MaterialPtr& sharedMaterialAt(int slot);
    MaterialPtr materialAt(int slot);

    void onEnable() override;
    void onDisable() override;

    virtual void collect(DrawSink& sink) = 0;
    // One mesh that stands for everything this renderer draws, when it can be merged into the scenery
    // batches while it keeps still: false for renderers that rebuild or deform their geometry. When
    // `model` is given it gets the mesh's full pose (for a unit shape, its scale too).
    virtual bool staticShape(const Mesh*& mesh, Mat4* model) {
        (void)mesh;
        (void)model;
        return false;
    }

  protected:
    const MaterialPtr& resolve(MaterialRef& r);
    MaterialRef& slot(int i);
    SceneRenderer* scene() const;

  private:
    friend class SceneRenderer;
    // Kept by the scene renderer: what it last saw of this renderer and its place in a batch.
    struct Batching {
        int batch = -1;       // the scenery batch it is drawn in, or -1 (drawn by itself)
        uint32_t member = 0;  // its place in that batch's list
        uint64_t version = ~0ull;
        Mat4 model{1.0f};
        const Mesh* mesh = nullptr;
        uint64_t meshVersion = 0;
        const Material* material = nullptr;
        bool cast = false, receive = false;
        uint32_t still = 0;   // frames it has kept still
        uint32_t settle = 0;  // frames of stillness it needs to join a batch; grows each time it leaves
    } batching_;              // not copied: a copy is another renderer, seen afresh
    // The room reserved for it in the view's lists and in a batch, taken back when it goes (not copied
    // either).
    struct BatchPlan {
        bool counted = false;
        int batch = -1;
        uint32_t vertices = 0, indices = 0;
    } plan_;
    SceneSlot slot_;
    uint32_t ownedMask_ = 0;  // slots whose material is this renderer's own copy
};

// A blend shape described in content. Its target is every vertex scaled and moved in the mesh's own
// space (a mound's "flat" shape: scale [1, 0.05, 1]); or, for small meshes, one offset per vertex.
struct MeshBlendShape {
    static void describe(RecordBuilder<MeshBlendShape>& b);
    std::string name;
    Vec3 scale{1.0f};
    Vec3 offset{0.0f};
    std::vector<Vec3> deltaVertices;  // when set, one per vertex; wins over scale and offset
};

// Which mesh an object has: a shape sized from content (see mesh_gen.hpp: "box", "cylinder", "sphere",
// "cone", "plane", "wedge", "roundedBox", "heap" and the generated "chamferBox", "taper", "extrude",
// "lathe", "tube"; "" = none), several shapes merged into one mesh (`parts`, added to the primitive's),
// a mesh file, or one set by code. Content that cannot be built is refused as it loads.
// Blend shapes listed in content are added to this object's mesh, in order (index = list position).
class MeshFilter : public Component, public ShapeSpec {
  public:
    static void describe(TypeBuilder<MeshFilter>& b);
    MeshFilter() = default;
    MeshFilter(const MeshFilter& o);

    std::vector<MeshPart> parts;
    std::string file;  // an OBJ under assets ("meshes/cab.obj"), used when primitive is empty
    std::vector<MeshBlendShape> blendShapes;

    // The mesh as content made it: identical primitives share one mesh (and so batch).
    const MeshPtr& sharedMesh();
    void setSharedMesh(MeshPtr m);
    // This object's own copy, made on first call; edits to it touch nothing else.
    MeshPtr mesh();
    void setMesh(MeshPtr m) { setSharedMesh(std::move(m)); }

    // What the draw pass instances. A box, cylinder, sphere or plane still as content made it is drawn
    // as one shared shape of unit size scaled to this one (`scale`), so every size of it merges into one
    // instanced draw; anything else is its mesh at scale 1.
    const Mesh* drawMesh(Vec3& scale);

  private:
    MeshPtr unit_;  // the unit shape, while the mesh is the content's primitive
    Vec3 unitScale_{1.0f};
    uint64_t unitVersion_ = 0;
    MeshPtr mesh_;
    bool owned_ = false;
    bool built_ = false;
};

class MeshRenderer : public Renderer {
  public:
    static void describe(TypeBuilder<MeshRenderer>& b);
    void collect(DrawSink& sink) override;
    bool staticShape(const Mesh*& mesh, Mat4* model) override;
    // The scene renderer calls this when a mesh filter goes, so the one kept here is looked up again.
    void forgetFilter(const MeshFilter* f) {
        if (filter_.p == f) filter_.p = nullptr;
    }

  protected:
    void emit(DrawSink& sink, const Mesh& mesh, const Mat4& model);

  private:
    // The object's mesh filter, kept between frames (searching the components every frame costs). A
    // copy of the renderer is on another object, so it starts without one.
    struct FilterCache {
        MeshFilter* p = nullptr;
        FilterCache() = default;
        FilterCache(const FilterCache&) {}
        FilterCache& operator=(const FilterCache&) {
            p = nullptr;
            return *this;
        }
    } filter_;
};

// A mesh renderer that deforms its mesh by the blend-shape weights on the same object.
class SkinnedMeshRenderer : public MeshRenderer {
  public:
    static void describe(TypeBuilder<SkinnedMeshRenderer>& b);
    void collect(DrawSink& sink) override;
    bool staticShape(const Mesh*&, Mat4*) override { return false; }
    // The mesh as last drawn, blend shapes applied (empty before the first frame).
    const Mesh& deformed() const { return deformed_; }
    // Applies the current weights now (the pass does it when they or the mesh change).
    void refresh();

  private:
    Mesh deformed_;
    uint64_t sourceId_ = 0;
    uint64_t sourceVersion_ = 0, weightsVersion_ = ~0ull;
};

}  // namespace engine

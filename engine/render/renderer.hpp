#pragma once
// The base of everything the scene pass draws. A renderer is drawn while it is enabled on an active
// object; it registers with the scene renderer when enabled and leaves when disabled. Its materials are
// shared until material() is asked for, which gives it a copy of its own that siblings do not see.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene_slot.hpp"

namespace engine {

class SceneRenderer;
class Camera;

// What a renderer adds for one camera.
class DrawSink {
  public:
    virtual ~DrawSink() = default;
    virtual void add(const Mesh& mesh, int subMesh, const MaterialPtr& material, const Mat4& model,
                     bool castShadows, bool receiveShadows) = 0;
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
    MaterialPtr sharedMaterial();
    void setSharedMaterial(MaterialPtr m);
    // This renderer's own copy of slot 0, made on first call.
    MaterialPtr material();
    void setMaterial(MaterialPtr m) { setSharedMaterial(std::move(m)); }
    int materialCount() const;
    MaterialPtr sharedMaterialAt(int slot);
    MaterialPtr materialAt(int slot);

    void onEnable() override;
    void onDisable() override;

    virtual void collect(DrawSink& sink) = 0;

  protected:
    MaterialPtr resolve(MaterialRef& r);
    MaterialRef& slot(int i);
    SceneRenderer* scene() const;

  private:
    friend class SceneRenderer;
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

// Which mesh an object has: a procedural primitive sized from content, a mesh file, or one set by code.
// primitive: "box", "cylinder", "sphere", "cone", "plane", "wedge", "roundedBox", "heap" ("" = none).
// Blend shapes listed in content are added to this object's mesh, in order (index = list position).
class MeshFilter : public Component {
  public:
    static void describe(TypeBuilder<MeshFilter>& b);
    MeshFilter() = default;
    MeshFilter(const MeshFilter& o);

    std::string primitive;
    Vec3 size{1.0f};      // box, wedge, roundedBox; plane uses x and z
    float radius = 0.5f;  // cylinder, sphere, cone, roundedBox's edges
    float height = 1;     // cylinder, cone
    int segments = 24;
    int divisions = 1;  // plane
    std::string file;   // an OBJ under assets ("meshes/cab.obj"), used when primitive is empty
    std::vector<MeshBlendShape> blendShapes;

    // The mesh as content made it: identical primitives share one mesh (and so batch).
    MeshPtr sharedMesh();
    void setSharedMesh(MeshPtr m);
    // This object's own copy, made on first call; edits to it touch nothing else.
    MeshPtr mesh();
    void setMesh(MeshPtr m) { setSharedMesh(std::move(m)); }

  private:
    MeshPtr mesh_;
    bool owned_ = false;
    bool built_ = false;
};

class MeshRenderer : public Renderer {
  public:
    static void describe(TypeBuilder<MeshRenderer>& b);
    void collect(DrawSink& sink) override;
    // The scene renderer calls this when a mesh filter goes, so the one kept here is looked up again.
    void forgetFilter(const MeshFilter* f) {
        if (filter_.p == f) filter_.p = nullptr;
    }

  protected:
    void emit(DrawSink& sink, const Mesh& mesh);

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

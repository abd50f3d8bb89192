#pragma once
// Triangle meshes that game code can read and rewrite at run time: vertices, normals, texture
// coordinates, optional vertex colours, sub-meshes (one triangle list per material slot) and blend
// shapes. Meshes are shared through shared_ptr; a renderer that wants its own copy clones one. Every
// change bumps version(), which is how the GPU side knows to upload again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

// Offsets added to the base mesh at full weight (100 by convention).
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaVertices;
    std::vector<Vec3> deltaNormals;  // empty: normals are left alone
};

class Mesh {
  public:
    Mesh();
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    // The uv are metres of the unscaled mesh laid out on each face (the procedural shapes): the scene
    // shader multiplies them by the object's scale along the face, so a stretched box tiles its
    // texture instead of stretching it.
    bool metricUv = false;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    // Blend weights of up to four textured layers per vertex (a terrain's splat); empty on other meshes.
    const std::vector<Vec4>& splat() const { return splat_; }
    // Replacing the vertices keeps the other channels only when their length still matches; a
    // mismatched channel is dropped (normals are then recalculated on request, uv read as zero).
    void setVertices(std::vector<Vec3> v);
    // Ignored (returns false) when the length differs from the vertex count.
    bool setNormals(std::vector<Vec3> n);
    bool setUv(std::vector<Vec2> uv);
    bool setColors(std::vector<Color> c);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void setSubMeshCount(int n);
    // A sub-mesh's triangle list (three indices per triangle); empty for an index out of range.
    const std::vector<uint32_t>& triangles(int subMesh = 0) const;
    // All sub-meshes' triangles in order.
    std::vector<uint32_t> allTriangles() const;
    // Refused (false) when the count is not a multiple of 3, an index is past the vertices, or the
    // sub-mesh index is negative. A sub-mesh index past the end grows the list.
    bool setTriangles(std::vector<uint32_t> tris, int subMesh = 0);

    // Area-weighted smooth normals from the triangles.
    void recalculateNormals();
    void recalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    int triangleCount() const;
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Blend shapes: each holds one delta per vertex.
    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    const BlendShape* blendShape(int i) const;
    int blendShapeIndex(const std::string& name) const;
    // Refused when the delta count differs from the vertex count.
    bool addBlendShape(BlendShape shape);
    void clearBlendShapes();
    // Writes base + sum(weight / 100 * delta) into `outVertices`/`outNormals` (resized to fit, so reused
    // buffers do not allocate once they are big enough).
    void applyBlendShapes(const std::vector<float>& weights, std::vector<Vec3>& outVertices,
                          std::vector<Vec3>& outNormals) const;

    // Unique per mesh object (a copy gets a new one); the GPU cache key.
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

    // Empties every channel.
    void clear();

    // In-place access for meshes rebuilt every frame (particles, trails, terrain): no reallocation once
    // the buffers are big enough. Keep every channel the same length and call finishEdit() after.
    std::vector<Vec3>& editVertices() { return vertices_; }
    std::vector<Vec3>& editNormals() { return normals_; }
    std::vector<Vec2>& editUv() { return uv_; }
    std::vector<Color>& editColors() { return colors_; }
    std::vector<Vec4>& editSplat() { return splat_; }
    std::vector<uint32_t>& editTriangles(int subMesh = 0);
    void finishEdit() {
        recalculateBounds();
        ++version_;
    }
    // After an in-place edit of the vertex channels of [first, end) only, triangles untouched: the GPU
    // side may upload just that range. The bounds grow to take in `touched`; they never shrink here.
    void finishEditRange(size_t first, size_t end, const Bounds& touched);
    // When every change since `since` was a range edit: the range of the last edit when `since` is the
    // version just before it, else the union of the ranges since. False otherwise (the whole mesh must
    // be read again).
    bool changedRangeSince(uint64_t since, size_t& first, size_t& end) const;

  private:
    std::vector<Vec3> vertices_, normals_;
    std::vector<Vec2> uv_;
    std::vector<Color> colors_;
    std::vector<Vec4> splat_;
    std::vector<std::vector<uint32_t>> subMeshes_;
    std::vector<BlendShape> blendShapes_;
    Bounds bounds_;
    uint64_t id_;
    uint64_t version_ = 1;
    // The run of range edits that ends at rangeVersion_ started from version rangeBase_.
    uint64_t rangeBase_ = 0, rangeVersion_ = 0;
    size_t rangeFirst_ = 0, rangeEnd_ = 0;
    // The last range edit alone, made from version lastBase_.
    uint64_t lastBase_ = 0;
    size_t lastFirst_ = 0, lastEnd_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Procedural shapes, centred on the origin unless said otherwise, with outward normals. Their uv are in
// metres along each surface (a quad's excepted: 0..1), so a material's textureScale is tiles per metre.
namespace primitives {
MeshPtr box(Vec3 size);
// Along Y, from -height/2 to +height/2, capped.
MeshPtr cylinder(float radius, float height, int segments = 24);
MeshPtr sphere(float radius, int segments = 24, int rings = 16);
// Base at -height/2, apex at +height/2.
MeshPtr cone(float radius, float height, int segments = 24);
// In the XZ plane facing +Y, `divisions` quads a side.
MeshPtr plane(Vec2 size, int divisions = 1);
// A rounded heap of poured material standing on the origin: base disc at y = 0, crest at `height`.
MeshPtr heap(float radius, float height, int segments = 24);
// In the XY plane facing -Z (toward a camera looking along +Z).
MeshPtr quad(Vec2 size);
// A ramp: full height at -Z, falling to the floor at +Z.
MeshPtr wedge(Vec3 size);
// A box whose edges are rounded with `radius` (clamped to half the smallest side).
MeshPtr roundedBox(Vec3 size, float radius, int segments = 4);
}  // namespace primitives

}  // namespace engine

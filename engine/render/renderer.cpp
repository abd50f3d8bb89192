#include "engine/render/renderer.hpp"

#include <fmt/format.h>

#include "engine/anim/blend_shape_weights.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/scene_renderer.hpp"

namespace engine {

// ---- Renderer ----

Renderer::Renderer(const Renderer& o)
    : Component(o),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      materialRef(o.materialRef),
      materialRefs(o.materialRefs),
      ownedMask_(o.ownedMask_) {
    // Where the original had its own copy, so does the clone: edits to one must not show on the other.
    for (int i = 0; i < materialCount() && i < 32; ++i)
        if (ownedMask_ & (1u << i))
            if (auto& m = slot(i).material) m = m->clone();
}

SceneRenderer* Renderer::scene() const { return sceneRendererOf(runtime()); }

MaterialPtr Renderer::resolve(MaterialRef& r) {
    if (!r.material && !r.path.empty())
        if (auto* s = scene()) s->materials().resolve(runtime(), r);
    if (r.material) return r.material;
    if (auto* s = scene()) return s->materials().defaultMaterial();
    // No scene renderer (a bare test world): keep a private default so callers always get a material.
    r.material = std::make_shared<Material>();
    return r.material;
}

MaterialRef& Renderer::slot(int i) {
    if (materialRefs.empty()) return materialRef;
    return materialRefs[static_cast<size_t>(clampInt(i, 0, static_cast<int>(materialRefs.size()) - 1))];
}

int Renderer::materialCount() const {
    return materialRefs.empty() ? 1 : static_cast<int>(materialRefs.size());
}

MaterialPtr Renderer::sharedMaterial() { return sharedMaterialAt(0); }

MaterialPtr Renderer::sharedMaterialAt(int i) { return resolve(slot(i)); }

void Renderer::setSharedMaterial(MaterialPtr m) {
    MaterialRef& r = slot(0);
    r.material = std::move(m);
    ownedMask_ &= ~1u;
}

MaterialPtr Renderer::material() { return materialAt(0); }

MaterialPtr Renderer::materialAt(int i) {
    int s = materialRefs.empty() ? 0 : clampInt(i, 0, static_cast<int>(materialRefs.size()) - 1);
    MaterialRef& r = slot(s);
    uint32_t bit = s < 32 ? 1u << s : 0u;
    if (!(ownedMask_ & bit)) {
        r.material = resolve(r)->clone();
        ownedMask_ |= bit;
    }
    return r.material;
}

void Renderer::onEnable() {
    if (auto* s = scene()) s->add(this);
}

void Renderer::onDisable() {
    if (auto* s = scene()) s->remove(this);
}

// ---- MeshFilter ----

MeshFilter::MeshFilter(const MeshFilter& o)
    : Component(o),
      primitive(o.primitive),
      size(o.size),
      radius(o.radius),
      height(o.height),
      segments(o.segments),
      divisions(o.divisions),
      file(o.file),
      blendShapes(o.blendShapes),
      mesh_(o.owned_ && o.mesh_ ? std::make_shared<Mesh>(*o.mesh_) : o.mesh_),
      owned_(o.owned_),
      built_(o.built_) {}

namespace {
MeshPtr makePrimitive(const MeshFilter& f) {
    const std::string& p = f.primitive;
    if (p == "box") return primitives::box(f.size);
    if (p == "cylinder") return primitives::cylinder(f.radius, f.height, f.segments);
    if (p == "sphere") return primitives::sphere(f.radius, f.segments, std::max(f.segments * 2 / 3, 2));
    if (p == "cone") return primitives::cone(f.radius, f.height, f.segments);
    if (p == "plane") return primitives::plane({f.size.x, f.size.z}, f.divisions);
    if (p == "wedge") return primitives::wedge(f.size);
    if (p == "roundedBox") return primitives::roundedBox(f.size, f.radius, std::max(f.segments / 6, 1));
    if (p == "heap") return primitives::heap(f.radius, f.height, f.segments);
    return nullptr;
}

// The content's blend shapes on a copy of `base` (shared primitives stay without them). A shape whose
// offsets do not match the vertex count is left out with an error; later shapes keep their places.
MeshPtr withBlendShapes(const Mesh& base, const std::vector<MeshBlendShape>& shapes, Runtime& rt,
                        const std::string& owner) {
    auto m = std::make_shared<Mesh>(base);
    const auto& verts = base.vertices();
    const auto& norms = base.normals();
    for (size_t s = 0; s < shapes.size(); ++s) {
        const MeshBlendShape& src = shapes[s];
        BlendShape shape;
        shape.name = src.name;
        if (!src.deltaVertices.empty()) {
            if (src.deltaVertices.size() != verts.size()) {
                rt.log().error(
                    fmt::format("MeshFilter on {}: blend shape '{}' has {} offsets for {} vertices", owner,
                                src.name, src.deltaVertices.size(), verts.size()));
                shape.deltaVertices.assign(verts.size(), Vec3(0.0f));
            } else {
                shape.deltaVertices = src.deltaVertices;
            }
        } else {
            shape.deltaVertices.reserve(verts.size());
            for (const Vec3& v : verts) shape.deltaVertices.push_back(v * src.scale + src.offset - v);
            if (norms.size() == verts.size()) {
                // Normals transform by the inverse scale; a zero axis is kept tiny rather than dividing by 0.
                Vec3 inv(1.0f);
                for (int a = 0; a < 3; ++a)
                    inv[a] = 1.0f / (std::abs(src.scale[a]) < 1e-3f ? std::copysign(1e-3f, src.scale[a])
                                                                    : src.scale[a]);
                shape.deltaNormals.reserve(norms.size());
                for (const Vec3& n : norms) {
                    Vec3 t = n * inv;
                    float len = glm::length(t);
                    shape.deltaNormals.push_back((len > 0 ? t / len : n) - n);
                }
            }
        }
        m->addBlendShape(std::move(shape));
    }
    return m;
}
}  // namespace

MeshPtr MeshFilter::sharedMesh() {
    if (!built_) {
        built_ = true;
        SceneRenderer* s = sceneRendererOf(runtime());
        if (!primitive.empty()) {
            std::string key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}", primitive, size.x, size.y, size.z,
                                          radius, height, segments, divisions);
            mesh_ = s ? s->findPrimitive(key) : nullptr;
            if (!mesh_) {
                mesh_ = makePrimitive(*this);
                if (!mesh_)
                    runtime().log().error("MeshFilter on " + name() + ": unknown primitive '" + primitive +
                                          "'");
                else if (s)
                    s->keepPrimitive(key, mesh_);
            }
        } else if (!file.empty() && s) {
            mesh_ = s->loadObj(runtime(), file);
        }
        if (mesh_ && !blendShapes.empty()) mesh_ = withBlendShapes(*mesh_, blendShapes, runtime(), name());
    }
    return mesh_;
}

void MeshFilter::setSharedMesh(MeshPtr m) {
    mesh_ = std::move(m);
    owned_ = false;
    built_ = true;
}

MeshPtr MeshFilter::mesh() {
    MeshPtr shared = sharedMesh();
    if (!owned_) {
        mesh_ = shared ? std::make_shared<Mesh>(*shared) : std::make_shared<Mesh>();
        owned_ = true;
    }
    return mesh_;
}

// ---- MeshRenderer ----

void MeshRenderer::emit(DrawSink& sink, const Mesh& mesh) {
    const Mat4& model = transform().localToWorld();
    for (int i = 0; i < mesh.subMeshCount(); ++i)
        if (!mesh.triangles(i).empty())
            sink.add(mesh, i, sharedMaterialAt(i), model, castShadows, receiveShadows);
}

void MeshRenderer::collect(DrawSink& sink) {
    if (!filter_.p) filter_.p = object().getComponent<MeshFilter>();
    MeshFilter* f = filter_.p;
    if (!f) return;
    MeshPtr m = f->sharedMesh();
    if (m) emit(sink, *m);
}

// ---- SkinnedMeshRenderer ----

void SkinnedMeshRenderer::refresh() {
    auto* f = object().getComponent<MeshFilter>();
    MeshPtr m = f ? f->sharedMesh() : nullptr;
    if (!m) return;
    auto* w = object().getComponent<BlendShapeWeights>();
    uint64_t wv = w ? w->version() : 0;
    if (m->id() == sourceId_ && m->version() == sourceVersion_ && wv == weightsVersion_) return;
    bool sameShape = m->id() == sourceId_ && m->version() == sourceVersion_;
    sourceId_ = m->id();
    sourceVersion_ = m->version();
    weightsVersion_ = wv;
    if (!sameShape) {
        // Topology and the other channels come from the source; only positions and normals move.
        deformed_.clear();
        deformed_.name = m->name;
        deformed_.setVertices(m->vertices());
        deformed_.setUv(m->uv());
        deformed_.setColors(m->colors());
        for (int i = 0; i < m->subMeshCount(); ++i) deformed_.setTriangles(m->triangles(i), i);
    }
    static const std::vector<float> kNone;
    m->applyBlendShapes(w ? w->weights : kNone, deformed_.editVertices(), deformed_.editNormals());
    if (deformed_.editNormals().size() != deformed_.editVertices().size()) deformed_.recalculateNormals();
    deformed_.finishEdit();
}

void SkinnedMeshRenderer::collect(DrawSink& sink) {
    refresh();
    if (deformed_.vertexCount() > 0) emit(sink, deformed_);
}

void Renderer::describe(TypeBuilder<Renderer>& b) {
    b.field("material", &Renderer::materialRef);
    b.field("materials", &Renderer::materialRefs);
    GW_FIELD(b, castShadows);
    GW_FIELD(b, receiveShadows);
}

void MeshFilter::describe(TypeBuilder<MeshFilter>& b) {
    GW_FIELD(b, primitive);
    GW_FIELD(b, size).range(0, 1e4);
    GW_FIELD(b, radius).range(0, 1e4);
    GW_FIELD(b, height).range(0, 1e4);
    GW_FIELD(b, segments).range(3, 256);
    GW_FIELD(b, divisions).range(1, 256);
    GW_FIELD(b, file);
    GW_FIELD(b, blendShapes).maxCount(64);
}

void MeshBlendShape::describe(RecordBuilder<MeshBlendShape>& b) {
    GW_FIELD(b, name);
    GW_FIELD(b, scale);
    GW_FIELD(b, offset);
    GW_FIELD(b, deltaVertices).maxCount(65536);
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& b) { b.inherit<Renderer>(); }

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& b) { b.inherit<Renderer>(); }

}  // namespace engine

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

const MaterialPtr& Renderer::resolve(MaterialRef& r) {
    if (!r.material && !r.path.empty())
        if (auto* s = scene()) s->materials().resolve(runtime(), r);
    if (r.material) return r.material;
    if (auto* s = scene()) return s->materials().defaultMaterial();
    // No scene renderer (a bare test world): keep a private default so callers always get a material.
    r.material = std::make_shared<Material>();
    return r.material;
}

// An empty list means the single materialRef serves every index. Otherwise the index is clamped:
// with two entries, slot 5 is the second one, so extra sub-meshes repeat the last material.
MaterialRef& Renderer::slot(int i) {
    if (materialRefs.empty()) return materialRef;
    return materialRefs[static_cast<size_t>(clampInt(i, 0, static_cast<int>(materialRefs.size()) - 1))];
}

int Renderer::materialCount() const {
    return materialRefs.empty() ? 1 : static_cast<int>(materialRefs.size());
}

const MaterialPtr& Renderer::sharedMaterial() { return sharedMaterialAt(0); }

const MaterialPtr& Renderer::sharedMaterialAt(int i) { return resolve(slot(i)); }

void Renderer::setSharedMaterial(MaterialPtr m) {
    MaterialRef& r = slot(0);
    r.material = std::move(m);
    // Slot 0 now holds a shared material, so its private mark goes; the next material() call
    // clones again instead of editing the shared one.
    ownedMask_ &= ~1u;
}

MaterialPtr Renderer::material() { return materialAt(0); }

MaterialPtr Renderer::materialAt(int i) {
    // Clamped the same way as in slot(), so the mask bit belongs to the slot that is really
    // reached.
    int s = materialRefs.empty() ? 0 : clampInt(i, 0, static_cast<int>(materialRefs.size()) - 1);
    MaterialRef& r = slot(s);
    uint32_t bit = s < 32 ? 1u << s : 0u;
    // For slots 0 to 31 the first call puts a clone in the slot and later calls return that same
    // clone. Slot 2 is marked by mask value 4.
    if (!(ownedMask_ & bit)) {
        r.material = resolve(r)->clone();
        ownedMask_ |= bit;
    }
    return r.material;
}

void Renderer::onEnable() {
    // Pairs with the remove in onDisable, so the scene holds this pointer just while the component
    // is enabled.
    if (auto* s = scene()) s->add(this);
}

void Renderer::onDisable() {
    if (auto* s = scene()) s->remove(this);
}

// ---- MeshFilter ----

MeshFilter::MeshFilter(const MeshFilter& o)
    : Component(o),
      ShapeSpec(o),
      parts(o.parts),
      file(o.file),
      blendShapes(o.blendShapes),
      unit_(o.owned_ ? nullptr : o.unit_),
      unitScale_(o.unitScale_),
      unitVersion_(o.unitVersion_),
      mesh_(o.owned_ && o.mesh_ ? std::make_shared<Mesh>(*o.mesh_) : o.mesh_),
      owned_(o.owned_),
      built_(o.built_) {}

namespace {
// The unit shape a primitive is drawn as and the scale that makes it the content's size; null for a
// shape whose look does not follow a scale (a rounded box's edges, a cone's slope) or a flat size.
// The shapes lay their uv out in metres along each face and the shader scales them by the model's
// axes, so the scaled unit shape tiles its texture exactly as the sized one does.
MeshPtr unitPrimitive(const MeshFilter& f, SceneRenderer* s, Vec3& scale) {
    const std::string& p = f.primitive;
    std::string key;
    if (!f.parts.empty()) return nullptr;
    if (p == "box") {
        scale = f.size;
        key = "unit|box";
    } else if (p == "cylinder") {
        scale = Vec3(f.radius, f.height, f.radius);
        key = fmt::format("unit|cylinder|{}", f.segments);
    } else if (p == "sphere") {
        scale = Vec3(f.radius);
        key = fmt::format("unit|sphere|{}", f.segments);
    } else if (p == "plane") {
        scale = Vec3(f.size.x, 1, f.size.z);
        key = fmt::format("unit|plane|{}", f.divisions);
    } else {
        return nullptr;
    }
    if (!s || std::min({scale.x, scale.y, scale.z}) < 1e-4f) return nullptr;
    if (MeshPtr m = s->findPrimitive(key)) return m;
    MeshFilter unit;
    unit.primitive = p;
    unit.size = Vec3(1);
    unit.radius = 1;
    unit.height = 1;
    unit.segments = f.segments;
    unit.divisions = f.divisions;
    MeshPtr m = meshgen::build(unit);
    s->keepPrimitive(key, m);
    return m;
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
        // Listed offsets take precedence. Without them the shape is worked out from scale and
        // offset.
        if (!src.deltaVertices.empty()) {
            if (src.deltaVertices.size() != verts.size()) {
                rt.log().error(
                    fmt::format("MeshFilter on {}: blend shape '{}' has {} offsets for {} vertices", owner,
                                src.name, src.deltaVertices.size(), verts.size()));
                // Zero offsets move nothing but keep the index, so weights given by position still
                // reach the right shapes.
                shape.deltaVertices.assign(verts.size(), Vec3(0.0f));
            } else {
                shape.deltaVertices = src.deltaVertices;
            }
        } else {
            shape.deltaVertices.reserve(verts.size());
            // Stored as a difference from the base: v = (1, 2, 0) with scale 2 and offset (0, 1,
            // 0) goes to (2, 5, 0), so the delta is (1, 3, 0).
            for (const Vec3& v : verts) shape.deltaVertices.push_back(v * src.scale + src.offset - v);
            if (norms.size() == verts.size()) {
                // Normals transform by the inverse scale; a zero axis is kept tiny rather than dividing by 0.
                Vec3 inv(1.0f);
                // Scale (1, 0, 1) gives the inverse (1, 1000, 1), so a normal (0.6, 0.8, 0)
                // becomes (0.6, 800, 0) and, once normalised, points almost straight up. copysign
                // keeps a mirrored axis mirrored.
                for (int a = 0; a < 3; ++a)
                    inv[a] = 1.0f / (std::abs(src.scale[a]) < 1e-3f ? std::copysign(1e-3f, src.scale[a])
                                                                    : src.scale[a]);
                shape.deltaNormals.reserve(norms.size());
                for (const Vec3& n : norms) {
                    Vec3 t = n * inv;
                    float len = glm::length(t);
                    // A normal that comes out with zero length falls back to n, which makes its
                    // delta zero.
                    shape.deltaNormals.push_back((len > 0 ? t / len : n) - n);
                }
            }
        }
        m->addBlendShape(std::move(shape));
    }
    return m;
}
}  // namespace

const MeshPtr& MeshFilter::sharedMesh() {
    if (!built_) {
        built_ = true;
        SceneRenderer* s = sceneRendererOf(runtime());
        if (!primitive.empty() || !parts.empty()) {
            const std::string key = meshgen::key(*this, parts);
            mesh_ = s ? s->findPrimitive(key) : nullptr;
            if (!mesh_) {
                mesh_ = meshgen::build(*this, parts);
                if (!mesh_) {
                    // Content is checked as it loads; this is a shape set by code.
                    auto fault = meshgen::check(*this, parts);
                    runtime().log().error("MeshFilter on " + name() + ": " +
                                          (fault ? fault->field + ": " + fault->reason : "no shape"));
                } else if (s) {
                    s->keepPrimitive(key, mesh_);
                }
            }
        } else if (!file.empty() && s) {
            mesh_ = s->loadObj(runtime(), file);
        }
        if (mesh_ && !blendShapes.empty())
            mesh_ = withBlendShapes(*mesh_, blendShapes, runtime(), name());
        else if (mesh_ && !owned_) {
            unit_ = unitPrimitive(*this, s, unitScale_);
            unitVersion_ = mesh_->version();
        }
    }
    return mesh_;
}

const Mesh* MeshFilter::drawMesh(Vec3& scale) {
    const MeshPtr& m = sharedMesh();
    // Someone editing the shared shape in place makes it a mesh of its own look.
    if (unit_ && m->version() != unitVersion_) unit_ = nullptr;
    if (unit_) {
        scale = unitScale_;
        return unit_.get();
    }
    scale = Vec3(1.0f);
    return m.get();
}

void MeshFilter::setSharedMesh(MeshPtr m) {
    unit_ = nullptr;
    mesh_ = std::move(m);
    owned_ = false;
    built_ = true;
}

MeshPtr MeshFilter::mesh() {
    MeshPtr shared = sharedMesh();
    if (!owned_) {
        unit_ = nullptr;
        mesh_ = shared ? std::make_shared<Mesh>(*shared) : std::make_shared<Mesh>();
        owned_ = true;
    }
    return mesh_;
}

// ---- MeshRenderer ----

void MeshRenderer::emit(DrawSink& sink, const Mesh& mesh, const Mat4& model) {
    for (int i = 0; i < mesh.subMeshCount(); ++i)
        if (!mesh.triangles(i).empty())
            sink.add(mesh, i, sharedMaterialAt(i), model, castShadows, receiveShadows);
}

void MeshRenderer::collect(DrawSink& sink) {
    if (!filter_.p) filter_.p = object().getComponent<MeshFilter>();
    MeshFilter* f = filter_.p;
    if (!f) return;
    Vec3 scale;
    const Mesh* m = f->drawMesh(scale);
    if (!m) return;
    const Mat4& world = transform().localToWorld();
    if (scale == Vec3(1.0f)) return emit(sink, *m, world);
    Mat4 model = world;
    model[0] *= scale.x;
    model[1] *= scale.y;
    model[2] *= scale.z;
    emit(sink, *m, model);
}

bool MeshRenderer::staticShape(const Mesh*& mesh, Mat4* model) {
    if (!filter_.p) filter_.p = object().getComponent<MeshFilter>();
    if (!filter_.p) return false;
    Vec3 scale;
    mesh = filter_.p->drawMesh(scale);
    // One slot only: a mesh of several sub-meshes draws each with its own material.
    if (!mesh || mesh->subMeshCount() != 1 || mesh->triangles(0).empty() || materialRefs.size() > 1)
        return false;
    if (model) {
        *model = transform().localToWorld();
        (*model)[0] *= scale.x;
        (*model)[1] *= scale.y;
        (*model)[2] *= scale.z;
    }
    return true;
}

// ---- SkinnedMeshRenderer ----

void SkinnedMeshRenderer::refresh() {
    auto* f = object().getComponent<MeshFilter>();
    const Mesh* m = f ? f->sharedMesh().get() : nullptr;
    if (!m) return;
    auto* w = object().getComponent<BlendShapeWeights>();
    uint64_t wv = w ? w->version() : 0;
    if (m->id() == sourceId_ && m->version() == sourceVersion_ && wv == weightsVersion_) return;
    bool sameShape = m->id() == sourceId_ && m->version() == sourceVersion_;
    sourceId_ = m->id();
    sourceVersion_ = m->version();
    weightsVersion_ = wv;
    if (!sameShape) {
        // Topology and the other channels come from the source; only positions and normals move. They
        // are copied into the lists kept from the last time, so a source edited in play (a dent)
        // allocates nothing once the lists are big enough.
        if (deformed_.name != m->name) deformed_.name = m->name;
        const auto& mv = m->vertices();
        deformed_.editVertices().assign(mv.begin(), mv.end());
        const auto copy = [&](auto& to, const auto& from) {
            if (from.size() == mv.size())
                to.assign(from.begin(), from.end());
            else
                to.clear();
        };
        copy(deformed_.editUv(), m->uv());
        copy(deformed_.editColors(), m->colors());
        if (deformed_.subMeshCount() > m->subMeshCount()) deformed_.setSubMeshCount(m->subMeshCount());
        for (int i = 0; i < m->subMeshCount(); ++i) {
            const auto& t = m->triangles(i);
            deformed_.editTriangles(i).assign(t.begin(), t.end());
        }
    }
    static const std::vector<float> kNone;
    m->applyBlendShapes(w ? w->weights : kNone, deformed_.editVertices(), deformed_.editNormals());
    if (deformed_.editNormals().size() != deformed_.editVertices().size()) deformed_.recalculateNormals();
    deformed_.finishEdit();
}

void SkinnedMeshRenderer::collect(DrawSink& sink) {
    refresh();
    if (deformed_.vertexCount() > 0) emit(sink, deformed_, transform().localToWorld());
}

void Renderer::describe(TypeBuilder<Renderer>& b) {
    // Named by hand because the data names differ from the members. When "materials" has entries,
    // slot() ignores "material".
    b.field("material", &Renderer::materialRef);
    b.field("materials", &Renderer::materialRefs);
    GW_FIELD(b, castShadows);
    GW_FIELD(b, receiveShadows);
}

namespace {
// The shape's fields, on a MeshFilter and on each of its parts alike.
template <class B>
void describeShape(B& b) {
    GW_FIELD(b, primitive);
    GW_FIELD(b, size).range(0, 1e4);
    GW_FIELD(b, radius).range(0, 1e4);
    GW_FIELD(b, height).range(0, 1e4);
    GW_FIELD(b, segments).range(3, 256);
    GW_FIELD(b, divisions).range(1, 256);
    GW_FIELD(b, chamfer).range(0, 1e3);
    GW_FIELD(b, topSize).range(0, 1e4);
    GW_FIELD(b, topOffset).range(-1e4, 1e4);
    GW_FIELD(b, profile).range(-1e4, 1e4).maxCount(meshgen::kMaxProfilePoints);
    GW_FIELD(b, depth).range(0, 1e4);
    GW_FIELD(b, path).range(-1e4, 1e4).maxCount(meshgen::kMaxPathPoints);
    GW_FIELD(b, closed);
}
}  // namespace

void MeshFilter::describe(TypeBuilder<MeshFilter>& b) {
    describeShape(b);
    GW_FIELD(b, parts).maxCount(meshgen::kMaxParts);
    GW_FIELD(b, file);
    GW_FIELD(b, blendShapes).maxCount(64);
    b.check([](const MeshFilter& f, std::string& where, std::string& why) {
        auto fault = meshgen::check(f, f.parts);
        if (!fault) return true;
        where = "/" + fault->field;
        why = fault->reason;
        return false;
    });
}

void MeshPart::describe(RecordBuilder<MeshPart>& b) {
    describeShape(b);
    GW_FIELD(b, position).range(-1e4, 1e4);
    GW_FIELD(b, rotation).range(-3600, 3600);
    GW_FIELD(b, scale).range(-1e3, 1e3);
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

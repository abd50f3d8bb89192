#include "engine/render/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/blob_shadow.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/light.hpp"
#include "engine/render/obj_loader.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

SceneRenderer* sceneRendererOf(Runtime& rt) { return rt.system<SceneRenderer>(); }

namespace {
// White everywhere, with the shape held in alpha alone, so a tint colours the glow evenly. Alpha
// is the squared distance from the rim: with n = 64, pixel (32, 32) has d = 0.022 and gets alpha
// 244, while the corners lie beyond d = 1 and clamp to 0.
ImageData glowImage(int n) {
    ImageData img;
    img.width = img.height = n;
    img.pixels.resize(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float nf = static_cast<float>(n);
            float dx = (static_cast<float>(x) + 0.5f) / nf * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / nf * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = clamp01(1 - d);
            a = a * a;
            uint8_t* p = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255 + 0.5f);
        }
    return img;
}

// A blob shadow's patch: a rounded rectangle (machines are long boxes, not discs), evenly dark over
// most of it and fading smoothly to nothing over its outer third.
ImageData blobImage(int n) {
    ImageData img;
    img.width = img.height = n;
    img.pixels.resize(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float nf = static_cast<float>(n);
            const float dx = (static_cast<float>(x) + 0.5f) / nf * 2 - 1,
                        dy = (static_cast<float>(y) + 0.5f) / nf * 2 - 1;
            const float d = std::sqrt(std::sqrt(dx * dx * dx * dx + dy * dy * dy * dy));
            const float t = clamp01((1 - d) * 3);
            uint8_t* p = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(t * t * (3 - 2 * t) * 255 + 0.5f);
        }
    return img;
}

// A world-space sphere around a mesh's bounds, for culling.
void boundingSphere(const Mesh& m, const Mat4& model, Vec3& centre, float& radius) {
    const Bounds& b = m.bounds();
    // Spelled out: the general matrix-vector product is not inlined, and this runs for every item.
    const Vec3 bc = b.center();
    centre = Vec3(model[3]) + Vec3(model[0]) * bc.x + Vec3(model[1]) * bc.y + Vec3(model[2]) * bc.z;
    auto dot3 = [](const Vec4& a, const Vec4& c) { return a.x * c.x + a.y * c.y + a.z * c.z; };
    const float s0 = dot3(model[0], model[0]), s1 = dot3(model[1], model[1]), s2 = dot3(model[2], model[2]);
    const Vec3 half = b.size() * 0.5f;
    const Vec3 h2 = half * half;
    // Axes at right angles (any rotation and scale without shear): the box's own corner distance, so a
    // unit shape stretched to a size culls exactly as the sized shape. Sheared: the longest axis bounds it.
    const float tol = 1e-4f * std::max({s0, s1, s2});
    const bool square = std::abs(dot3(model[0], model[1])) <= tol &&
                        std::abs(dot3(model[0], model[2])) <= tol &&
                        std::abs(dot3(model[1], model[2])) <= tol;
    radius = square ? std::sqrt(h2.x * s0 + h2.y * s1 + h2.z * s2)
                    : std::sqrt((h2.x + h2.y + h2.z) * std::max({s0, s1, s2}));
}

// The view volume as six planes facing inwards: left, right, bottom, top, near, far. The near
// plane is r3 + r2, which fits a clip space whose depth runs from -w to w.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& vp) {
        // Rows of the view-projection matrix (glm is column-major).
        Vec4 r0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]), r1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]),
            r2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]), r3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
        Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        // Dividing by the normal's length makes plane distances come out in world units; sees()
        // compares them with a radius, so it depends on this.
        for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(Vec3(p[i]));
    }
    // Rejects a sphere only when it lies wholly behind one plane. A sphere near a corner can pass
    // while being outside, which costs a draw but loses nothing visible.
    bool sees(Vec3 c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};
}  // namespace

class SceneRenderer::Sink : public DrawSink {
  public:
    Sink(SceneRenderer& s, Runtime& rt, Camera& cam, const Frustum& f)
        : s_(s), rt_(rt), cam_(cam), frustum_(f) {
        pos_ = cam.transform().position();
        rot_ = cam.transform().rotation();
    }
    void add(const Mesh& mesh, int subMesh, const MaterialPtr& material, const Mat4& model, bool cast,
             bool receive) override {
        if (!material || mesh.triangles(subMesh).empty()) return;
        Vec3 c;
        float r;
        boundingSphere(mesh, model, c, r);
        // Casters just outside the view can still throw shadows into it.
        bool visible = frustum_.sees(c, r);
        if (!visible && !(cast && frustum_.sees(c, r + s_.settings_.shadowDistance * 0.25f))) return;
        s_.textureOf(rt_, *material);
        // Only transparent things are sorted by distance.
        const float distance = material->transparent ? glm::distance(c, pos_) : 0.0f;
        s_.items_.push_back(
            {&mesh, subMesh, material.get(), model, cast, receive, !visible, distance, nullptr});
    }
    void addSplat(const Mesh& mesh, const MaterialPtr& material, const Mat4& model, bool cast, bool receive,
                  SplatLayers& layers, const std::string* texturePaths) override {
        const size_t before = s_.items_.size();
        add(mesh, 0, material, model, cast, receive);
        if (s_.items_.size() == before || !s_.settings_.terrainTextures || mesh.splat().empty()) return;
        for (int i = 0; i < layers.count; ++i)
            if (!layers.texture[i])
                layers.texture[i] = texturePaths[i].empty()
                                        ? s_.rs_.whiteTexture()
                                        : s_.rs_.texture(rt_, texturePaths[i], TextureFilter::Repeat);
        s_.items_.back().splat = &layers;
    }
    const Camera& camera() const override { return cam_; }
    Vec3 cameraPosition() const override { return pos_; }
    Quat cameraRotation() const override { return rot_; }

  private:
    SceneRenderer& s_;
    Runtime& rt_;
    Camera& cam_;
    const Frustum& frustum_;
    Vec3 pos_;
    Quat rot_;
};

// The token lets the destructor find out whether the render system still exists, since rs_ is a
// plain reference and cannot tell.
SceneRenderer::SceneRenderer(RenderSystem& rs) : rs_(rs), rsAlive_(rs.lifetimeToken()) {
    rs_.addPass(this);
    items_.reserve(256);
}

SceneRenderer::~SceneRenderer() {
    if (!rsAlive_.expired()) rs_.removePass(this);
}

MeshPtr SceneRenderer::findPrimitive(const std::string& key) const {
    auto it = primitives_.find(key);
    return it == primitives_.end() ? nullptr : it->second;
}

const Mesh& SceneRenderer::quadMesh() {
    if (!quad_) {
        quad_ = findPrimitive("quad");
        if (!quad_) keepPrimitive("quad", quad_ = primitives::quad({1, 1}));
    }
    return *quad_;
}

const MaterialPtr& SceneRenderer::effectMaterial(Runtime& rt) {
    if (!effectMaterial_) effectMaterial_ = materials_.load(rt, "builtin/glow");
    return effectMaterial_;
}

// A failed load is stored as null too, so a bad path is read and logged once and later calls
// return null straight from the map.
MeshPtr SceneRenderer::loadObj(Runtime& rt, const std::string& assetPath) {
    if (auto it = objMeshes_.find(assetPath); it != objMeshes_.end()) return it->second;
    std::string err;
    MeshPtr m = loadObjFile(rt.assets().fullPath(assetPath), err);
    if (!m) rt.log().error("mesh " + assetPath + ": " + err);
    objMeshes_[assetPath] = m;
    return m;
}

template <class T>
void SceneRenderer::addTo(std::vector<T*>& list, T* p) {
    // An index of zero or more means the component is already listed, so adding it twice leaves
    // one entry.
    if (p->slot_.index >= 0) return;
    p->slot_.index = static_cast<int>(list.size());
    list.push_back(p);
}

// Swap-remove; the moved element learns its new slot.
template <class T>
void SceneRenderer::removeFrom(std::vector<T*>& list, T* p) {
    int slot = p->slot_.index;
    p->slot_.index = -1;
    // The index is trusted only if that place really holds p; otherwise the list is left alone.
    // This makes a second removal harmless, as when componentDestroyed() follows onDisable().
    if (slot < 0 || slot >= static_cast<int>(list.size()) || list[static_cast<size_t>(slot)] != p) return;
    T* last = list.back();
    // Removing B from [A, B, C, D] gives [A, D, C], with D's index now 1. When p is itself the
    // last element its index must stay -1, hence the test below. List order therefore says nothing
    // about creation order.
    list[static_cast<size_t>(slot)] = last;
    list.pop_back();
    if (last != p) last->slot_.index = slot;
}

void SceneRenderer::add(Renderer* r) { addTo(renderers_, r); }
void SceneRenderer::remove(Renderer* r) {
    leave(*r);
    r->batching_ = Renderer::Batching();
    removeFrom(renderers_, r);
}

size_t SceneRenderer::batchCount() const {
    size_t n = 0;
    for (const auto& b : batches_) n += b->members.empty() ? 0 : 1;
    return n;
}

size_t SceneRenderer::batchedRenderers() const {
    size_t n = 0;
    for (const auto& b : batches_) n += b->members.size();
    return n;
}

namespace {
// Two materials that draw alike: a batch draws every member with the first one's.
bool looksAlike(const Material& a, const Material& b) {
    return &a == &b ||
           (a.color == b.color && a.textureOffset == b.textureOffset && a.textureScale == b.textureScale &&
            a.emission == b.emission && a.transparent == b.transparent && a.additive == b.additive &&
            a.unlit == b.unlit && a.mainTexture == b.mainTexture);
}
}  // namespace

void SceneRenderer::cellOf(const Mat4& model, int32_t& cx, int32_t& cz) {
    const Vec3 at(model[3]);
    // Cells are centred on the origin, where a level's site stands.
    cx = static_cast<int32_t>(std::floor(at.x / kBatchCell + 0.5f));
    cz = static_cast<int32_t>(std::floor(at.z / kBatchCell + 0.5f));
}

uint32_t SceneRenderer::batchFor(const MaterialPtr& m, bool cast, bool receive, int32_t cx, int32_t cz) {
    uint32_t index = 0;
    while (index < batches_.size()) {
        const Batch& b = *batches_[index];
        if (looksAlike(*b.material, *m) && b.cast == cast && b.receive == receive && b.cellX == cx &&
            b.cellZ == cz)
            return index;
        ++index;
    }
    auto b = std::make_unique<Batch>();
    b->material = m;
    b->cast = cast;
    b->receive = receive;
    b->cellX = cx;
    b->cellZ = cz;
    b->mesh.name = "Scenery";
    b->mesh.editTriangles(0);
    batches_.push_back(std::move(b));
    auto cell =
        std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) { return c.x == cx && c.z == cz; });
    if (cell == cells_.end()) {
        cells_.push_back({cx, cz, {}, {}, true, false, std::make_unique<Mesh>()});
        cells_.back().casters->name = "Scenery shadows";
        cells_.back().casters->editTriangles(0);
        cell = cells_.end() - 1;
    }
    cell->batches.push_back(index);
    return index;
}

void SceneRenderer::plan(Renderer& r) {
    Renderer::BatchPlan& p = r.plan_;
    if (p.counted) return;
    p.counted = true;
    // Every renderer takes a place in the per-camera lists, batched or not.
    ++plannedItems_;
    const Mesh* mesh = nullptr;
    Mat4 model(1.0f);
    if (!r.staticShape(mesh, &model)) return;
    const MaterialPtr& m = r.sharedMaterialAt(0);
    if (!m || m->transparent) return;
    int32_t cx = 0, cz = 0;
    cellOf(model, cx, cz);
    p.batch = static_cast<int>(batchFor(m, r.castShadows, r.receiveShadows, cx, cz));
    p.vertices = static_cast<uint32_t>(mesh->vertices().size());
    p.indices = static_cast<uint32_t>(mesh->triangles(0).size());
    Batch& b = *batches_[static_cast<size_t>(p.batch)];
    ++b.plannedMembers;
    b.plannedVertices += p.vertices;
    b.plannedIndices += p.indices;
    planPending_ = true;
}

// A renderer going gives its planned room back, so the plans of levels played one after another do
// not add up (the lists keep the room they have: the most any level needed).
void SceneRenderer::unplan(Renderer& r) {
    Renderer::BatchPlan& p = r.plan_;
    if (!p.counted) return;
    if (plannedItems_ > 0) --plannedItems_;
    if (p.batch >= 0 && static_cast<size_t>(p.batch) < batches_.size()) {
        Batch& b = *batches_[static_cast<size_t>(p.batch)];
        b.plannedMembers -= std::min<size_t>(b.plannedMembers, 1);
        b.plannedVertices -= std::min<size_t>(b.plannedVertices, p.vertices);
        b.plannedIndices -= std::min<size_t>(b.plannedIndices, p.indices);
    }
    p = Renderer::BatchPlan();
}

void SceneRenderer::reservePlanned() {
    planPending_ = false;
    for (auto& bp : batches_) {
        Batch& b = *bp;
        b.members.reserve(b.plannedMembers);
        b.mesh.editVertices().reserve(b.plannedVertices);
        b.mesh.editNormals().reserve(b.plannedVertices);
        b.mesh.editUv().reserve(b.plannedVertices);
        b.mesh.editColors().reserve(b.plannedVertices);
        b.mesh.editTriangles(0).reserve(b.plannedIndices);
    }
    for (Cell& c : cells_) {
        size_t vertices = 0, indices = 0;
        for (uint32_t i : c.batches)
            if (batches_[i]->cast) {
                vertices += batches_[i]->plannedVertices;
                indices += batches_[i]->plannedIndices;
            }
        c.casters->editVertices().reserve(vertices);
        c.casters->editNormals().reserve(vertices);
        c.casters->editTriangles(0).reserve(indices);
    }
    // A view holds at most every renderer's draw and every batch and cell: the lists it is built in
    // are made that big once.
    const size_t items = mostItems();
    if (items > items_.capacity() || 2 * items > view_.instances.capacity()) {
        items_.reserve(items);
        keys_.reserve(items);
        lastKeys_.reserve(items);
        opaqueOrder_.reserve(items);
        shadowOrder_.reserve(items);
        transparentOrder_.reserve(items);
        loose_.reserve(items);
        view_.opaque.reserve(items);
        view_.transparent.reserve(items);
        view_.shadowCasters.reserve(items);
        view_.instances.reserve(2 * items);
    }
}

void SceneRenderer::join(Renderer& r) {
    Renderer::Batching& st = r.batching_;
    int32_t cx = 0, cz = 0;
    cellOf(st.model, cx, cz);
    const uint32_t index = batchFor(r.sharedMaterialAt(0), st.cast, st.receive, cx, cz);
    Batch& b = *batches_[index];
    st.batch = static_cast<int>(index);
    st.member = static_cast<uint32_t>(b.members.size());
    b.members.push_back(&r);
    b.dirty = true;
}

void SceneRenderer::leave(Renderer& r) {
    Renderer::Batching& st = r.batching_;
    if (st.batch < 0 || static_cast<size_t>(st.batch) >= batches_.size()) return;
    Batch& b = *batches_[static_cast<size_t>(st.batch)];
    if (st.member < b.members.size() && b.members[st.member] == &r) {
        Renderer* last = b.members.back();
        b.members[st.member] = last;
        last->batching_.member = st.member;
        b.members.pop_back();
        b.dirty = true;
    }
    st.batch = -1;
}

// The members' meshes in world space, one after another. What the shader does with a pose is done
// here once: positions and normals are moved, and uv laid out in metres are scaled by the pose's axes.
void SceneRenderer::rebuild(Batch& b) {
    b.dirty = false;
    Mesh& out = b.mesh;
    auto& verts = out.editVertices();
    auto& norms = out.editNormals();
    auto& uvs = out.editUv();
    auto& cols = out.editColors();
    auto& tris = out.editTriangles(0);
    verts.clear();
    norms.clear();
    uvs.clear();
    cols.clear();
    tris.clear();
    // Members join a few at a time: the lists grow by half again or more, so a batch that keeps growing
    // reallocates a few times, not at every join.
    size_t vertexCount = 0, indexCount = 0;
    for (Renderer* r : b.members) {
        vertexCount += r->batching_.mesh->vertices().size();
        indexCount += r->batching_.mesh->triangles(0).size();
    }
    const auto room = [](auto& list, size_t count) {
        if (count > list.capacity()) list.reserve(std::max(count, list.capacity() + list.capacity() / 2));
    };
    room(verts, vertexCount);
    room(norms, vertexCount);
    room(uvs, vertexCount);
    room(cols, vertexCount);
    room(tris, indexCount);
    for (Renderer* r : b.members) {
        const Renderer::Batching& st = r->batching_;
        const Mesh& m = *st.mesh;
        const Mat4& model = st.model;
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        const Vec3 scale(glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                         glm::length(Vec3(model[2])));
        const auto base = static_cast<uint32_t>(verts.size());
        const auto& mv = m.vertices();
        const auto& mn = m.normals();
        const auto& mu = m.uv();
        const auto& mc = m.colors();
        for (size_t i = 0; i < mv.size(); ++i) {
            const Vec3 n = i < mn.size() ? mn[i] : Vec3(0, 1, 0);
            verts.push_back(Vec3(model * Vec4(mv[i], 1)));
            const Vec3 wn = normalMatrix * n;
            const float len = glm::length(wn);
            norms.push_back(len > 0 ? wn / len : n);
            Vec2 uv = i < mu.size() ? mu[i] : Vec2(0.0f);
            if (m.metricUv) {
                const Vec3 an = glm::abs(n);
                uv *= an.y >= an.x && an.y >= an.z ? Vec2(scale.x, scale.z)
                      : an.x >= an.z               ? Vec2(scale.z, scale.y)
                                                   : Vec2(scale.x, scale.y);
            }
            uvs.push_back(uv);
            cols.push_back(i < mc.size() ? mc[i] : Color{});
        }
        for (uint32_t t : m.triangles(0)) tris.push_back(base + t);
    }
    out.finishEdit();
    for (Cell& c : cells_)
        if (c.x == b.cellX && c.z == b.cellZ) c.dirty = true;
}

// Once a frame: renderers that moved, changed their mesh, material or flags leave their batch; those
// that kept still long enough join one; batches that changed are merged again. The rest are drawn by
// themselves this frame.
void SceneRenderer::updateBatches() {
    if (planPending_) reservePlanned();
    loose_.clear();
    for (Renderer* r : renderers_) {
        Renderer::Batching& st = r->batching_;
        const Mesh* mesh = nullptr;
        const bool fits = r->staticShape(mesh, nullptr);
        const Material* material = fits ? r->sharedMaterialAt(0).get() : nullptr;
        if (!material || material->transparent) {
            if (st.batch >= 0) leave(*r);
            st.still = 0;
            st.mesh = nullptr;
            loose_.push_back(r);
            continue;
        }
        // The pose is read only when the transform says something moved or the mesh changed (a unit
        // shape's scale is in it); a pose back in the same place (a body put back) counts as still.
        const uint64_t version = r->transform().version();
        Mat4 model = st.model;
        if (version != st.version || mesh != st.mesh || mesh->version() != st.meshVersion)
            r->staticShape(mesh, &model);
        const bool same =
            mesh == st.mesh && mesh->version() == st.meshVersion && material == st.material &&
            r->castShadows == st.cast && r->receiveShadows == st.receive && model == st.model &&
            (st.batch < 0 || looksAlike(*material, *batches_[static_cast<size_t>(st.batch)]->material));
        st.version = version;
        if (!same) {
            if (st.batch >= 0) {
                leave(*r);
                st.settle = std::min(std::max(st.settle, kSettleFrames) * 2, kMaxSettleFrames);
            }
            st.mesh = mesh;
            st.meshVersion = mesh->version();
            st.material = material;
            st.cast = r->castShadows;
            st.receive = r->receiveShadows;
            st.model = model;
            st.still = 0;
        } else if (st.batch < 0 && ++st.still >= std::max(st.settle, kSettleFrames)) {
            join(*r);
        }
        if (st.batch < 0) loose_.push_back(r);
    }
    for (auto& b : batches_)
        if (b->dirty) rebuild(*b);
    for (Cell& c : cells_) {
        if (!c.dirty) continue;
        c.dirty = false;
        bool any = false;
        // The shadow map takes no material: every caster of the cell is one mesh for it.
        auto& sv = c.casters->editVertices();
        auto& st = c.casters->editTriangles(0);
        sv.clear();
        st.clear();
        for (uint32_t i : c.batches) {
            const Batch& b = *batches_[i];
            if (b.members.empty()) continue;
            const Bounds& bb = b.mesh.bounds();
            c.bounds.min = any ? glm::min(c.bounds.min, bb.min) : bb.min;
            c.bounds.max = any ? glm::max(c.bounds.max, bb.max) : bb.max;
            any = true;
            if (!b.cast) continue;
            const auto base = static_cast<uint32_t>(sv.size());
            sv.insert(sv.end(), b.mesh.vertices().begin(), b.mesh.vertices().end());
            for (uint32_t t : b.mesh.triangles(0)) st.push_back(base + t);
        }
        c.casters->editNormals().assign(sv.size(), Vec3(0, 1, 0));
        c.casters->finishEdit();
        c.any = any;
        if (!any) c.bounds = Bounds();
    }
}
void SceneRenderer::add(Camera* c) { addTo(cameras_, c); }
void SceneRenderer::remove(Camera* c) { removeFrom(cameras_, c); }
void SceneRenderer::add(Light* l) { addTo(lights_, l); }
void SceneRenderer::remove(Light* l) {
    if (sun_ == l) sun_ = nullptr;
    removeFrom(lights_, l);
}
void SceneRenderer::add(LensFlare* f) { addTo(flares_, f); }
void SceneRenderer::remove(LensFlare* f) { removeFrom(flares_, f); }
void SceneRenderer::add(BlobShadow* b) { addTo(blobs_, b); }
void SceneRenderer::remove(BlobShadow* b) { removeFrom(blobs_, b); }

void SceneRenderer::collectBlobs(DrawSink& sink) {
    if (!settings_.blobShadows || blobs_.empty()) return;
    if (!blobMesh_) {
        // A unit patch whose uv spans the glow once, whatever size it is drawn at.
        blobMesh_ = primitives::plane({1, 1});
        blobMesh_->metricUv = false;
        auto m = std::make_shared<Material>();
        m->name = "builtin/blob";
        m->color = {0, 0, 0, 0.6f};
        // Made here rather than named for a file: marked as resolved, so it is never looked up.
        m->mainTexture = m->resolvedTexture = "builtin:blob";
        m->texture = rs_.createTexture(blobImage(64));
        m->transparent = true;
        m->unlit = true;
        blobMaterial_ = std::move(m);
    }
    for (BlobShadow* b : blobs_) sink.add(*blobMesh_, 0, blobMaterial_, b->patchModel(), false, false);
}

Mat4 BlobShadow::patchModel() const {
    return transform().localToWorld() * glm::translate(Mat4(1.0f), center) *
           glm::scale(Mat4(1.0f), Vec3(size.x, 1.0f, size.y));
}

void BlobShadow::onEnable() {
    if (auto* s = sceneRendererOf(runtime())) s->add(this);
}

void BlobShadow::onDisable() {
    if (auto* s = sceneRendererOf(runtime())) s->remove(this);
}

void BlobShadow::describe(TypeBuilder<BlobShadow>& b) {
    GW_FIELD(b, size);
    GW_FIELD(b, center);
}

Camera* SceneRenderer::mainCamera() {
    // Registered cameras are the enabled ones on active objects; the earliest created wins.
    Camera* best = nullptr;
    // Serials are compared because swap-removal shuffles cameras_, so the first match in the list
    // need not be the oldest.
    for (Camera* c : cameras_)
        if (c->object().compareTag("MainCamera") && (!best || c->object().serial() < best->object().serial()))
            best = c;
    return best;
}

// Sorts by serial first, then by depth, moving a camera only past a strictly greater depth.
// Serials 1, 2, 3 with depths 0, -1, 0 come out as 2, 1, 3. The result is ordered_ itself, which
// the next call refills.
const std::vector<Camera*>& SceneRenderer::camerasInOrder() {
    ordered_.assign(cameras_.begin(), cameras_.end());
    // Insertion sort: stable (creation order breaks ties) and allocation-free.
    std::sort(ordered_.begin(), ordered_.end(),
              [](Camera* a, Camera* b) { return a->object().serial() < b->object().serial(); });
    for (size_t i = 1; i < ordered_.size(); ++i)
        for (size_t j = i; j > 0 && ordered_[j - 1]->depth > ordered_[j]->depth; --j)
            std::swap(ordered_[j - 1], ordered_[j]);
    return ordered_;
}

Light* SceneRenderer::sun() { return sun_; }

void SceneRenderer::prepare(SceneObject& o) {
    // What the first draw would make: only an object that is drawn has its mesh built.
    bool drawn = false;
    for (auto& c : o.components())
        if (auto* r = dynamic_cast<Renderer*>(c.get())) {
            r->sharedMaterial();
            drawn = true;
        }
    if (!drawn) return;
    for (auto& c : o.components())
        if (auto* mf = dynamic_cast<MeshFilter*>(c.get())) mf->sharedMesh();
    for (auto& c : o.components())
        if (auto* r = dynamic_cast<Renderer*>(c.get())) {
            // A deformed mesh's lists are made now, not at its first draw.
            if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(r)) sk->refresh();
            plan(*r);
        }
}

void SceneRenderer::componentDestroyed(Component& c) {
    // A filter going: renderers beside it drop the one they kept. The rest: onDisable normally did this
    // already; this covers a component that goes without one.
    if (auto* mf = dynamic_cast<MeshFilter*>(&c)) {
        for (auto& other : mf->object().components())
            if (auto* mr = dynamic_cast<MeshRenderer*>(other.get())) {
                mr->forgetFilter(mf);
                leave(*mr);
                mr->batching_ = Renderer::Batching();
            }
    } else if (auto* r = dynamic_cast<Renderer*>(&c)) {
        remove(r);
        unplan(*r);
    } else if (auto* cam = dynamic_cast<Camera*>(&c))
        remove(cam);
    else if (auto* l = dynamic_cast<Light*>(&c))
        remove(l);
    else if (auto* f = dynamic_cast<LensFlare*>(&c))
        remove(f);
    else if (auto* b = dynamic_cast<BlobShadow*>(&c))
        remove(b);
}

// Created on first use and then shared by the flares and by materials that name kGlowTexture.
TextureId SceneRenderer::glowTexture() {
    if (!glow_) glow_ = rs_.createTexture(glowImage(64));
    return glow_;
}

TextureId SceneRenderer::textureOf(Runtime& rt, Material& m) {
    if (m.mainTexture.empty()) return m.texture = rs_.whiteTexture();
    if (m.texture && m.resolvedTexture == m.mainTexture) return m.texture;
    m.resolvedTexture = m.mainTexture;
    m.texture =
        m.mainTexture == kGlowTexture ? glowTexture() : rs_.texture(rt, m.mainTexture, TextureFilter::Repeat);
    return m.texture;
}

// The frame's lists hold what the whole scene could draw at once, every renderer in view with its casters
// (a sub-mesh or two each), so a view that turns to take in more of it allocates nothing: they grow only
// as renderers join.
size_t SceneRenderer::mostItems() const {
    // The renderers planned count those built ahead (kept copies) before they join.
    const size_t renderers = std::max(renderers_.size(), plannedItems_);
    return 2 * renderers + 2 * cells_.size() + batches_.size() + 16;
}

void SceneRenderer::reserveFor(SceneView& v) {
    const size_t most = mostItems();
    if (items_.capacity() >= most && v.instances.capacity() >= 2 * most) return;
    // Half again as much, so renderers joining one by one (dust, mounds, ruts) do not grow them each time.
    const size_t room = most + most / 2;
    items_.reserve(room);
    for (auto* list : {&opaqueOrder_, &shadowOrder_, &transparentOrder_, &keys_, &lastKeys_})
        list->reserve(room);
    v.opaque.reserve(room);
    v.transparent.reserve(room);
    v.shadowCasters.reserve(room);
    v.instances.reserve(2 * room);
}

void SceneRenderer::buildView(Runtime& rt, Camera& cam, SceneView& v) {
    v.opaque.clear();
    v.transparent.clear();
    v.shadowCasters.clear();
    v.instances.clear();
    items_.clear();
    reserveFor(v);

    v.view = cam.viewMatrix();
    v.projection = cam.projectionMatrix();
    v.cameraPosition = cam.transform().position();
    v.viewport = cam.pixelRect();
    v.farClip = cam.farClipPlane;
    v.clear = cam.clearFlags == CameraClear::Sky          ? SceneView::Clear::Sky
              : cam.clearFlags == CameraClear::SolidColor ? SceneView::Clear::SolidColor
                                                          : SceneView::Clear::DepthOnly;
    if (v.clear == SceneView::Clear::SolidColor) v.skyTop = v.skyHorizon = cam.backgroundColor;
    if (v.clear == SceneView::Clear::Sky) {
        const Material* sky = settings_.skyMaterial.get();
        v.skyTop = sky ? sky->color : Color{0.45f, 0.62f, 0.85f, 1};
        v.skyHorizon = sky && sky->gradient ? sky->horizonColor : v.skyTop;
        if (!sky) v.skyHorizon = {0.75f, 0.82f, 0.9f, 1};
    }
    v.skyGradient = v.clear == SceneView::Clear::Sky;
    v.ambient = settings_.ambientSkyColor;
    v.fog = settings_.fog;
    v.fogColor = settings_.fogColor;
    v.fogEnd = cam.farClipPlane;
    v.fogStart = cam.farClipPlane * clamp01(settings_.fogStartFraction);
    v.vertexLighting = settings_.vertexLighting;

    // The sun: the brightest enabled directional light.
    sun_ = nullptr;
    v.pointLightCount = 0;
    for (Light* l : lights_) {
        if (l->type == LightType::Directional) {
            if (!sun_ || l->intensity > sun_->intensity) sun_ = l;
        } else if (v.pointLightCount < kMaxPointLights) {
            v.pointLights[v.pointLightCount++] = {l->transform().position(), l->color, l->range,
                                                  l->intensity};
        } else {
            // Keep the nearest four: replace the farthest one if this is nearer.
            int far = 0;
            float farD = -1;
            for (int i = 0; i < kMaxPointLights; ++i) {
                float d = glm::distance(v.pointLights[i].position, v.cameraPosition);
                if (d > farD) farD = d, far = i;
            }
            if (glm::distance(l->transform().position(), v.cameraPosition) < farD)
                v.pointLights[far] = {l->transform().position(), l->color, l->range, l->intensity};
        }
    }
    v.hasSun = sun_ != nullptr;
    v.shadows = false;
    if (sun_) {
        v.sunDirection = glm::normalize(sun_->direction());
        v.sunColor = sun_->color;
        v.sunIntensity = sun_->intensity;
        v.shadows = sun_->shadows && settings_.sunShadows;
        v.shadowStrength = clamp01(sun_->shadowStrength);
        // The shadow map covers a sphere in front of the camera; its depth reaches well behind it so
        // tall casters outside the sphere still shade what is inside.
        float r = std::max(std::min(settings_.shadowDistance, cam.farClipPlane) * 0.5f, 1.0f);
        Vec3 focus = v.cameraPosition + cam.transform().forward() * r;
        Vec3 up = std::abs(v.sunDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        Mat4 lv = glm::lookAtLH(focus - v.sunDirection * (r * 2), focus, up);
        // Snap the centre to whole texels so the shadows do not crawl as the camera moves.
        v.shadowMapSize = std::clamp(settings_.shadowMapSize, 64, 4096);
        v.softShadows = settings_.softShadows;
        const float texel = 2 * r / static_cast<float>(v.shadowMapSize);
        Vec4 o = lv * Vec4(0, 0, 0, 1);
        lv = glm::translate(Mat4(1.0f), Vec3(std::fmod(o.x, texel) * -1, std::fmod(o.y, texel) * -1, 0)) * lv;
        v.lightViewProjection = glm::orthoLH_NO(-r, r, -r, r, 0.0f, r * 5) * lv;
    }

    Frustum frustum(v.projection * v.view);
    Sink sink(*this, rt, cam, frustum);
    for (Renderer* r : loose_) r->collect(sink);
    collectBlobs(sink);
    // The batches, cell by cell: a cell out of the view (and too far out to shade it) is skipped whole.
    const float reach = settings_.shadowDistance * 0.25f;
    cellsSeen_ = 0;
    for (const Cell& c : cells_) {
        if (!c.any) continue;
        const Vec3 centre = c.bounds.center(), half = c.bounds.size() * 0.5f;
        if (!frustum.sees(centre, glm::length(half) + reach)) continue;
        ++cellsSeen_;
        for (uint32_t i : c.batches) {
            const Batch& b = *batches_[i];
            if (!b.members.empty()) sink.add(b.mesh, 0, b.material, Mat4(1.0f), false, b.receive);
        }
        if (!c.casters->triangles(0).empty()) {
            Vec3 bc;
            float br;
            boundingSphere(*c.casters, Mat4(1.0f), bc, br);
            if (frustum.sees(bc, br + reach))
                items_.push_back({c.casters.get(), 0, materials_.defaultMaterial().get(), Mat4(1.0f), true,
                                  false, true, 0.0f, nullptr});
        }
    }

    // Keys in item order. Opaque items by material, then mesh, sub-mesh and flags, so equal draws sit
    // together and merge; casters by mesh and sub-mesh alone; transparent ones back to front.
    keys_.clear();
    transparentOrder_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        const auto index = static_cast<uint32_t>(i);
        if (it.material->transparent) {
            // Farthest first: distances are not negative, so their bits order like them.
            uint32_t bits;
            std::memcpy(&bits, &it.distance, sizeof bits);
            transparentOrder_.push_back({~static_cast<uint64_t>(bits), 0, index});
            keys_.push_back({0, 0, index});
        } else {
            // Heap addresses fit in 48 bits; a sub-mesh past 8191 only shares keys, which the merge
            // below still tells apart.
            const auto sub = static_cast<uint64_t>(std::clamp(it.subMesh, 0, 8191));
            const uint64_t minor = reinterpret_cast<uintptr_t>(it.mesh) << 16 | sub << 3 |
                                   uint64_t(it.castShadows) << 2 | uint64_t(it.receiveShadows) << 1 |
                                   uint64_t(it.shadowOnly);
            keys_.push_back({reinterpret_cast<uintptr_t>(it.material), minor, index});
        }
    }
    // The opaque and caster orders hold between frames while the same things are drawn in the same
    // order (only their poses moving): they are sorted again only when a key changed.
    const bool sameKeys =
        keys_.size() == lastKeys_.size() &&
        std::equal(keys_.begin(), keys_.end(), lastKeys_.begin(),
                   [](const Order& a, const Order& b) { return a.major == b.major && a.minor == b.minor; });
    if (!sameKeys) {
        opaqueOrder_.clear();
        shadowOrder_.clear();
        for (const Order& k : keys_) {
            const Item& it = items_[k.index];
            if (it.material->transparent) continue;
            if (!it.shadowOnly) opaqueOrder_.push_back(k);
            if (it.castShadows) shadowOrder_.push_back({k.minor >> 3, 0, k.index});
        }
        std::sort(opaqueOrder_.begin(), opaqueOrder_.end());
        std::sort(shadowOrder_.begin(), shadowOrder_.end());
        lastKeys_.swap(keys_);
        ++sorts_;
    }
    std::sort(transparentOrder_.begin(), transparentOrder_.end());
    auto same = [](const SceneDraw& d, const Item& it) {
        return d.mesh == it.mesh && d.subMesh == it.subMesh && d.material == it.material &&
               d.castShadows == it.castShadows && d.receiveShadows == it.receiveShadows &&
               d.splat == it.splat;
    };
    auto open = [&](std::vector<SceneDraw>& list, const Item& it, bool cast) {
        SceneDraw d;
        d.mesh = it.mesh;
        d.subMesh = it.subMesh;
        d.material = it.material;
        d.texture = it.material->texture;
        d.textureOffset = it.material->textureOffset;
        d.textureScale = it.material->textureScale;
        d.firstInstance = static_cast<uint32_t>(v.instances.size());
        d.castShadows = cast;
        d.receiveShadows = it.receiveShadows;
        d.splat = it.splat;
        list.push_back(d);
    };
    auto emit = [&](std::vector<SceneDraw>& list, const Order& o) {
        const Item& it = items_[o.index];
        if (list.empty() || !same(list.back(), it))
            open(list, it, it.castShadows && !it.material->transparent);
        v.instances.push_back(it.model);
        ++list.back().instanceCount;
    };
    for (const Order& o : opaqueOrder_) emit(v.opaque, o);
    for (const Order& o : transparentOrder_) emit(v.transparent, o);
    // Casters, transparent things excepted (they cast none): one draw per mesh and sub-mesh.
    if (v.shadows)
        for (const Order& o : shadowOrder_) {
            const Item& it = items_[o.index];
            auto& list = v.shadowCasters;
            if (list.empty() || list.back().mesh != it.mesh || list.back().subMesh != it.subMesh)
                open(list, it, true);
            v.instances.push_back(it.model);
            ++list.back().instanceCount;
        }
}

// Places flares by the main camera alone, however many cameras were drawn. Each flare's visible_
// is cleared before the tests, so it reads false when there is no main camera or the flare is off
// screen.
void SceneRenderer::drawFlares(Runtime& rt) {
    (void)rt;
    glows_.clear();
    Camera* cam = mainCamera();
    for (LensFlare* f : flares_) {
        f->visible_ = false;
        if (!cam || f->brightness <= 0) continue;
        Vec3 s = cam->worldToScreenPoint(f->transform().position());
        Rect r = cam->pixelRect();
        if (s.z <= cam->nearClipPlane || !r.contains(Vec2(s))) continue;
        f->visible_ = true;
        f->screen_ = Vec2(s);
        // Brightness scales both size and alpha: size 100 at brightness 0.8 gives a quad 80 wide
        // with 0.8 of the colour's alpha. Above 1 the quad keeps growing while alpha stops at 1.
        float half = f->size * f->brightness * 0.5f;
        Color c = f->color;
        c.a = clamp01(c.a * f->brightness);
        const Vec2 p[4] = {{s.x - half, s.y - half},
                           {s.x - half, s.y + half},
                           {s.x + half, s.y + half},
                           {s.x + half, s.y - half}};
        const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        glows_.quad(glowTexture(), p, uv, c);
    }
    if (!glows_.empty()) rs_.backend().drawUi(glows_);
}

void SceneRenderer::draw(Runtime& rt, RenderSystem& rs) {
    (void)rs;
    updateBatches();
    for (Camera* cam : camerasInOrder()) {
        buildView(rt, *cam, view_);
        rs_.backend().drawScene(view_);
    }
    drawFlares(rt);
}

// Copies the fields into the shared settings once. Changing a field afterwards has no effect until
// the component is enabled again, disabling it restores nothing, and the last one enabled wins.
void Environment::onEnable() {
    SceneRenderer* s = sceneRendererOf(Component::runtime());
    if (!s) return;
    RenderSettings& rs = s->settings();
    rs.ambientSkyColor = ambientSkyColor;
    // An empty name stores null, which buildView() takes as the default sky, so a sky left by an
    // earlier environment does not linger.
    rs.skyMaterial = skyMaterial.empty() ? nullptr : s->materials().resolve(runtime(), skyMaterial);
    rs.fog = fog;
    rs.fogColor = fogColor;
    rs.fogStartFraction = fogStartFraction;
    rs.shadowDistance = shadowDistance;
}

void Environment::describe(TypeBuilder<Environment>& b) {
    GW_FIELD(b, ambientSkyColor);
    GW_FIELD(b, skyMaterial);
    GW_FIELD(b, fog);
    GW_FIELD(b, fogColor);
    GW_FIELD(b, fogStartFraction).range(0, 1);
    GW_FIELD(b, shadowDistance).range(0, 1e4);
}

}  // namespace engine

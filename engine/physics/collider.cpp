/*
 * Setters and queries of the 3D colliders, and the code that fills mesh and height field colliders
 * from other components on the same object. No Bullet shape is built here. Most changes raise a
 * version number, a changed trigger flag queues the collider's slot for the next sync, and edits
 * to part of a height grid gather in one rectangle that is handed over once. A height field
 * without heights of its own checks its height map on waking and at each fixed update, then takes
 * a whole new grid or patches the old one.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

// Goes through the sync queue instead of the shape version, since the flag decides where the
// collider is placed (in a compound or standalone), not its shape. Without a slot there is nothing
// to queue and only the flag changes.
void Collider::setTrigger(bool t) {
    if (isTrigger_ == t) return;
    isTrigger_ = t;
    if (slot_) slot_->world->queue(*slot_);
}

void Collider::setFriction(float f) {
    friction_ = f;
    markShapeDirty();
}

void Collider::setBounciness(float b) {
    bounciness_ = b;
    markShapeDirty();
}

void Collider::markShapeDirty() { ++shapeVersion_; }

RigidBody* Collider::attachedRigidbody() const {
    // Once placed, the slot's answer is final: a null body means static, and the hierarchy is not
    // searched.
    if (slot_ && slot_->live) return slot_->body ? slot_->body->body : nullptr;
    // Not placed yet: the body it will join.
    return object().getComponentInParent<RigidBody>();
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    markShapeDirty();
}

void HeightFieldCollider::setHeights(std::vector<float> heights, int samplesX, int samplesZ, Vec3 size) {
    heights_ = std::move(heights);
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    size_ = size;
    // A whole new grid replaces pending region edits, whose indices belonged to the old one; x0 >
    // x1 marks the region empty.
    changedX0_ = 1, changedX1_ = 0;
    markShapeDirty();
}

// Leaves the shape version alone, so the edit shows only through takeChangedRegion and does not
// ask for a new shape.
void HeightFieldCollider::setHeightsRegion(const std::vector<float>& samples, int x0, int z0, int x1,
                                           int z1) {
    if (samples.size() != heights_.size()) return;
    x0 = std::max(x0, 0), z0 = std::max(z0, 0);
    x1 = std::min(x1, samplesX_ - 1), z1 = std::min(z1, samplesZ_ - 1);
    if (x0 > x1 || z0 > z1) return;
    for (int z = z0; z <= z1; ++z) {
        const size_t row = size_t(z) * size_t(samplesX_);
        // The +1 turns the inclusive x1 into the open end std::copy expects: with 5 samples per
        // row, z = 2 and x 1..3 copy indices 11, 12 and 13.
        std::copy(samples.begin() + std::ptrdiff_t(row + size_t(x0)),
                  samples.begin() + std::ptrdiff_t(row + size_t(x1) + 1),
                  heights_.begin() + std::ptrdiff_t(row + size_t(x0)));
    }
    if (changedX0_ > changedX1_) {
        changedX0_ = x0, changedZ0_ = z0, changedX1_ = x1, changedZ1_ = z1;
    } else {
        // Grows to the box around both edits, so x 2..4 followed by x 10..12 gives 2..12,
        // unchanged samples between them included.
        changedX0_ = std::min(changedX0_, x0), changedZ0_ = std::min(changedZ0_, z0);
        changedX1_ = std::max(changedX1_, x1), changedZ1_ = std::max(changedZ1_, z1);
    }
}

bool HeightFieldCollider::takeChangedRegion(int& x0, int& z0, int& x1, int& z1) {
    if (changedX0_ > changedX1_) return false;
    x0 = changedX0_, z0 = changedZ0_, x1 = changedX1_, z1 = changedZ1_;
    // Resetting the X pair is enough, as emptiness is tested on X alone.
    changedX0_ = 1, changedX1_ = 0;
    return true;
}

float HeightFieldCollider::sampleHeight(float x, float z) const {
    if (samplesX_ < 2 || samplesZ_ < 2 || int(heights_.size()) < samplesX_ * samplesZ_) return 0;
    float fx = x / size_.x * float(samplesX_ - 1), fz = z / size_.z * float(samplesZ_ - 1);
    if (fx < 0 || fz < 0 || fx > float(samplesX_ - 1) || fz > float(samplesZ_ - 1)) return 0;
    // Stopping at the last cell keeps x0 + 1 inside the grid on the far edge: with 5 samples over
    // size.x = 8, x = 8 gives fx = 4, x0 = 3 and tx = 1.
    int x0 = std::min(int(fx), samplesX_ - 2), z0 = std::min(int(fz), samplesZ_ - 2);
    float tx = fx - float(x0), tz = fz - float(z0);
    auto h = [&](int i, int k) { return heights_[size_t(k) * size_t(samplesX_) + size_t(i)]; };
    float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx;
    float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * tx;
    return (a + (b - a) * tz) * size_.y;
}

}  // namespace engine

// ---- render sources ----

#include "engine/core/height_map.hpp"
#include "engine/core/registration.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

void MeshCollider::awake() {
    // Triangles already set, by content or code, win over the MeshFilter's.
    if (!vertices_.empty()) return;
    auto* filter = getComponent<MeshFilter>();
    if (!filter) return;
    auto mesh = filter->sharedMesh();
    if (!mesh) return;
    std::vector<int> indices;
    // All submeshes join into one index list over the shared vertices.
    for (int s = 0; s < mesh->subMeshCount(); ++s)
        for (uint32_t i : mesh->triangles(s)) indices.push_back(static_cast<int>(i));
    setMesh(mesh->vertices(), std::move(indices));
}

void HeightFieldCollider::followTerrain() {
    if (!fromTerrain_ && !heights_.empty()) return;  // heights of its own
    // source_ is a plain pointer to the same component, used only after terrain_ has tested
    // non-null.
    if (!terrain_) {
        source_ = getComponent<HeightMapSource>();
        terrain_ = dynamic_cast<Component*>(source_);
    }
    if (!terrain_) return;
    const HeightMap& map = source_->heightMap();
    if (map.empty() || map.version() == terrainVersion_) return;
    // An edit of some samples patches just those: a rut or a crater must not copy the whole map and
    // rebuild the physics shape every step.
    int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    const bool sameGrid = fromTerrain_ && samplesX_ == map.resolution() && samplesZ_ == map.resolution() &&
                          heights_.size() == map.samples().size() && size_ == source_->heightMapSize();
    if (sameGrid) {
        // Edits too many to tell apart: all of it, still in place.
        if (!map.changedSince(terrainVersion_, x0, z0, x1, z1))
            x0 = 0, z0 = 0, x1 = samplesX_ - 1, z1 = samplesZ_ - 1;
        terrainVersion_ = map.version();
        setHeightsRegion(map.samples(), x0, z0, x1, z1);
        return;
    }
    fromTerrain_ = true;
    terrainVersion_ = map.version();
    setHeights(map.samples(), map.resolution(), map.resolution(), source_->heightMapSize());
}

void Collider::describe(TypeBuilder<Collider>& b) {
    GW_FIELD(b, isTrigger_);
    GW_FIELD(b, friction_).range(0, 100);
    GW_FIELD(b, bounciness_).range(0, 1);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& b) {
    b.inherit<Collider>();
    GW_FIELD(b, size_).range(0, 1e4);
    GW_FIELD(b, center_);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& b) {
    b.inherit<Collider>();
    GW_FIELD(b, radius_).range(0, 1e4);
    GW_FIELD(b, center_);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& b) {
    b.inherit<Collider>();
    GW_FIELD(b, radius_).range(0, 1e4);
    GW_FIELD(b, height_).range(0, 1e4);
    GW_FIELD(b, direction_).range(0, 2);
    GW_FIELD(b, center_);
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& b) {
    b.inherit<Collider>();
    GW_FIELD(b, vertices_).maxCount(65536);
    // 65535 is the last index into the largest allowed list of 65536 vertices.
    GW_FIELD(b, indices_).maxCount(3 * 65536).range(0, 65535);
    GW_FIELD(b, convex_);
}

void HeightFieldCollider::describe(TypeBuilder<HeightFieldCollider>& b) {
    b.inherit<Collider>();
    GW_FIELD(b, heights_).maxCount(257 * 257).range(0, 1);
    GW_FIELD(b, samplesX_).range(0, 1025);
    GW_FIELD(b, samplesZ_).range(0, 1025);
    GW_FIELD(b, size_).range(0, 1e4);
}

}  // namespace engine

/*
 * Turns a world point and force into a lasting dent in the object's own mesh. Set-up is shared:
 * start tries it quietly and Deform repeats it until a mesh with vertices is found, keeping its
 * rest positions and bounds. Deform then moves vertices in local space, measures its limits
 * against that rest copy, and finishes the mesh before firing the events. EscavatorHitdeform goes
 * through the linked floor, which permits the dent and is told when one moved something.
 */
#include "machinery/impact_deformable.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/transform.hpp"

using engine::Vec3;

void ImpactDeformable::awake() {
    if (!DeformMeshPrefab.empty()) runtime().keepInstances(DeformMeshPrefab.path, kKeptMounds);
}

void ImpactDeformable::start() { prepare(false); }

bool ImpactDeformable::prepare(bool report) {
    if (deformedMesh) return true;
    if (!meshFilter) meshFilter = getComponent<engine::MeshFilter>();
    if (!meshFilter) {
        if (report) runtime().log().error("ImpactDeformable on " + name() + ": no MeshFilter to deform");
        return false;
    }
    // The quiet call checks the shared mesh first and gives up without logging; deformedMesh stays
    // null, so the next Deform tries again.
    if (!report && (!meshFilter->sharedMesh() || meshFilter->sharedMesh()->vertexCount() == 0)) return false;
    engine::MeshPtr m = meshFilter->mesh();  // this object's own copy
    if (!m || m->vertexCount() == 0) {
        runtime().log().error("ImpactDeformable on " + name() + ": its mesh has no vertices");
        return false;
    }
    deformedMesh = m;
    meshCache = m->vertices();
    cacheBounds = m->bounds();
    deformedFlag.assign(meshCache.size(), 0);
    deformedIndices.reserve(meshCache.size());  // every vertex moved at most once: no growth per dent
    meshCollider = getComponent<engine::MeshCollider>();
    return true;
}

bool ImpactDeformable::Deform(Vec3 point, Vec3 force) {
    if (applyingChanges || !prepare()) return false;
    engine::Transform& t = transform();
    Vec3 localPoint = t.inverseTransformPoint(point);
    // The 0.01 minimum keeps a zero or negative Hardness from dividing by zero or reversing the
    // dent.
    Vec3 localForce = t.inverseTransformDirection(force) / std::max(Hardness, 0.01f);
    Vec3 scale = t.lossyScale();
    if (scale != Vec3(1.0f))
        for (int a = 0; a < 3; ++a)
            if (std::abs(scale[a]) > 1e-6f) localForce[a] /= scale[a];
    // The force's length is also the dent's reach in local units. The cap narrows the dent but
    // leaves its depth at the centre alone.
    float radius = glm::length(localForce);
    if (MaxDeformationRadius > 0) radius = std::min(radius, MaxDeformationRadius);
    if (!(radius >= 0.025f)) return false;  // also refuses NaN

    std::vector<Vec3>& verts = deformedMesh->editVertices();
    if (verts.size() != meshCache.size()) {
        // Someone else rebuilt the mesh; start over from what it is now.
        meshCache = verts;
        cacheBounds = deformedMesh->bounds();
        deformedFlag.assign(verts.size(), 0);
    }
    const float r2 = radius * radius;
    bool moved = false;
    for (size_t i = 0; i < verts.size(); ++i) {
        Vec3 d = verts[i] - localPoint;
        float d2 = glm::dot(d, d);
        if (d2 > r2) continue;
        // Full push at the point, none at the rim: at half the radius d2 / r2 is 0.25, so k is
        // 0.75.
        float k = 1.0f - d2 / r2;
        if (RandomFactorDeformation > 0)
            k *= 1.0f + runtime().random().range(-RandomFactorDeformation, RandomFactorDeformation);
        Vec3 target = verts[i] + localForce * k * DeformationsScale;
        // Measured from the rest place, so repeated dents add up only to the limit. With a limit
        // of 0.5, a vertex 0.4 down and pushed 0.3 more would be 0.7 away and is scaled back to
        // 0.5.
        if (MaxVertexMov > 0) {
            Vec3 off = target - meshCache[i];
            float len = glm::length(off);
            if (len > MaxVertexMov) target = meshCache[i] + off * (MaxVertexMov / len);
        }
        if (LimitDeformationToMeshBounds) target = glm::clamp(target, cacheBounds.min, cacheBounds.max);
        // A vertex already held at its limit does not count as moved; if that is true of all in
        // reach, Deform returns false and no event fires.
        if (target == verts[i]) continue;
        structuralDamage += glm::length(target - verts[i]);
        verts[i] = target;
        moved = true;
        if (!deformedFlag[i]) {
            deformedFlag[i] = 1;
            deformedIndices.push_back(static_cast<int>(i));
        }
    }
    if (!moved) return false;

    // Refuses a nested Deform while the mesh and collider are being rebuilt. It is cleared before
    // the events, so a handler may dent again.
    applyingChanges = true;
    if (RecalculateNormals) deformedMesh->recalculateNormals();
    deformedMesh->finishEdit();
    if (DeformMeshCollider && meshCollider) {
        std::vector<int> idx;
        for (uint32_t v : deformedMesh->allTriangles()) idx.push_back(static_cast<int>(v));
        meshCollider->setMesh(deformedMesh->vertices(), std::move(idx));
    }
    applyingChanges = false;
    OnDeformForce.invoke();
    OnDeform.invoke();
    return true;
}

void ImpactDeformable::EscavatorHitdeform(Vec3 point) {
    if (!floorclear) {
        runtime().log().error("ImpactDeformable on " + name() +
                              ": no floorclear linked; the dent is refused");
        return;
    }
    if (!floorclear->CanClear) return;
    if (Deform(point, Vec3(0, -1, 0))) floorclear->DescreaseFloorValue();
}

void ImpactDeformable::describe(engine::TypeBuilder<ImpactDeformable>& b) {
    GW_FIELD(b, DeformMeshPrefab);
    GW_FIELD(b, floorclear);
    GW_FIELD(b, Hardness);
    GW_FIELD(b, MaxDeformationRadius);
    GW_FIELD(b, MaxVertexMov);
    GW_FIELD(b, RandomFactorDeformation);
    GW_FIELD(b, DeformationsScale);
    GW_FIELD(b, DeformMeshCollider);
    GW_FIELD(b, LimitDeformationToMeshBounds);
    GW_FIELD(b, RecalculateNormals);
    GW_FIELD(b, Master);
    GW_FIELD(b, OverrideMaster);
    GW_FIELD(b, OnDeformForce);
    GW_FIELD(b, OnDeform);
}

/*
 * Treats a mesh as independent damped springs, one per vertex. The input component casts a ray
 * straight down on each update and passes the hit to AddDeformingForce, which only adds velocity
 * and wakes the mesh. MeshDeformer's update() then moves the vertices and writes them to the mesh
 * until the motion dies out. One index runs through the three vertex arrays, so their lengths must
 * stay equal.
 */
#include "machinery/mesh_deformer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/renderer.hpp"

using engine::Vec3;

void MeshDeformer::start() {
    auto* filter = getComponent<engine::MeshFilter>();
    deformingMesh = filter ? filter->mesh() : nullptr;  // this object's own copy
    if (!deformingMesh) {
        runtime().log().error("MeshDeformer on " + name() + ": no MeshFilter with a mesh to deform");
        return;
    }
    originalVertices = deformingMesh->vertices();
    displacedVertices = originalVertices;
    vertexVelocities.assign(originalVertices.size(), Vec3(0.0f));
}

void MeshDeformer::AddDeformingForce(Vec3 point, float force) {
    if (!deformingMesh) return;
    // Pushes arrive in world space; the vertices live in the mesh's own.
    const Vec3 local = transform().inverseTransformPoint(point);
    // Scaling by frame time makes a push repeated every frame add the same velocity per second at
    // any frame rate.
    const float dt = runtime().time().delta();
    for (size_t i = 0; i < displacedVertices.size(); ++i) {
        const Vec3 d = displacedVertices[i] - local;
        const float len2 = glm::dot(d, d);
        // A vertex exactly at the point has no direction to be pushed in.
        if (len2 < 1e-12f) continue;
        // A unit direction away from the point, weakened by distance: a force of 10 gives 5 at
        // distance 1 and 1 at distance 3, before dt.
        vertexVelocities[i] += d / std::sqrt(len2) * (force / (1 + len2)) * dt;
    }
    resting_ = false;
}

void MeshDeformer::update() {
    // A mesh whose vertex count has changed since start() no longer matches the arrays and is left
    // alone.
    if (!deformingMesh || resting_ ||
        deformingMesh->vertexCount() != static_cast<int>(displacedVertices.size()))
        return;
    const float dt = runtime().time().delta();
    float motion = 0;
    for (size_t i = 0; i < displacedVertices.size(); ++i) {
        Vec3& v = vertexVelocities[i];
        const Vec3 off = displacedVertices[i] - originalVertices[i];
        // Velocity is updated before position. With damping 5 and a 0.02 s frame, each step keeps
        // 0.9 of the velocity.
        v -= off * springForce * dt;
        v *= 1 - damping * dt;
        displacedVertices[i] += v * dt;
        // Speed and offset are both needed: a vertex at full stretch has no speed, and one passing
        // its rest place has no offset.
        motion = std::max(motion, std::max(glm::dot(v, v), glm::dot(off, off)));
    }
    if (motion < 1e-10f) {
        // Settled: snap home and stop touching the mesh until the next push.
        displacedVertices = originalVertices;
        std::fill(vertexVelocities.begin(), vertexVelocities.end(), Vec3(0.0f));
        resting_ = true;
    }
    // Also runs on the settling frame, so the mesh ends exactly on its rest positions.
    deformingMesh->editVertices() = displacedVertices;
    deformingMesh->recalculateNormals();
    deformingMesh->finishEdit();
}

void MeshDeformerInput::update() {
    if (!candeform) return;
    engine::RaycastHit hit;
    if (!engine::physics::raycast(*this, transform().position(), Vec3(0, -1, 0), hit) || !hit.collider)
        return;
    if (auto* target = hit.collider->getComponent<MeshDeformer>())
        target->AddDeformingForce(hit.point + hit.normal * forceOffset, force);
}

void MeshDeformer::describe(engine::TypeBuilder<MeshDeformer>& b) {
    GW_FIELD(b, springForce);
    GW_FIELD(b, damping);
}

void MeshDeformerInput::describe(engine::TypeBuilder<MeshDeformerInput>& b) {
    GW_FIELD(b, force);
    GW_FIELD(b, forceOffset);
    GW_FIELD(b, candeform);
}

#pragma once
// Springy meshes: a force at a point sets the vertices nearby moving away from it, and each vertex is
// pulled back to its rest place by a damped spring. A tyre with a MeshDeformerInput pushes into the
// mesh under it every frame.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/mesh.hpp"

class MeshDeformer : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MeshDeformer>& b);
    float springForce = 20;
    float damping = 5;
    engine::MeshPtr deformingMesh;
    std::vector<engine::Vec3> originalVertices;
    std::vector<engine::Vec3> displacedVertices;
    std::vector<engine::Vec3> vertexVelocities;

    void start() override;
    void update() override;
    // A push at a world point.
    void AddDeformingForce(engine::Vec3 point, float force);

  private:
    bool resting_ = true;  // every vertex at rest: nothing to move or upload
};

class MeshDeformerInput : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MeshDeformerInput>& b);
    float force = 10;
    float forceOffset = 0.1f;
    bool candeform = true;

    void update() override;
};

#pragma once
// Soft ground that machines dent. A dent pushes the vertices of this object's own mesh near the point
// along the force, weaker towards the edge of the dent; each dent that moved something counts one push
// on the linked floor.
#include <vector>

#include "engine/core/codec.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "machinery/floor_clear.hpp"

class ImpactDeformable : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<ImpactDeformable>& b);
    engine::TemplatePath DeformMeshPrefab;
    engine::Ref<FloorClear> floorclear;
    float Hardness = 1;
    float MaxDeformationRadius = 0;  // 0 or less: no cap
    float MaxVertexMov = 0;          // 0 or less: no cap on how far a vertex leaves its rest place
    float RandomFactorDeformation = 0;
    engine::Vec3 DeformationsScale{1.0f};
    bool DeformMeshCollider = false;
    bool LimitDeformationToMeshBounds = false;
    bool RecalculateNormals = true;
    engine::Ref<ImpactDeformable> Master;
    bool OverrideMaster = false;
    engine::EventList OnDeformForce;
    engine::EventList OnDeform;

    // Mounds a blade leaves on this ground, built as the level loads.
    static constexpr int kKeptMounds = 16;
    void awake() override;
    // The ground's own mesh and its rest positions are taken before play, not at the first dent.
    void start() override;

    // A dent straight down at a world point, refused once the floor is cleared.
    void EscavatorHitdeform(engine::Vec3 point);
    // Deforms at a world point with a world force; true when at least one vertex moved.
    bool Deform(engine::Vec3 point, engine::Vec3 force);

    float structuralDamage = 0;  // summed vertex movement
    const std::vector<int>& deformedVertices() const { return deformedIndices; }

  private:
    engine::Ref<engine::MeshFilter> meshFilter;
    engine::MeshPtr deformedMesh;
    std::vector<engine::Vec3> meshCache;  // rest positions, taken at start
    engine::Bounds cacheBounds;
    engine::Ref<engine::MeshCollider> meshCollider;
    std::vector<int> deformedIndices;
    std::vector<char> deformedFlag;
    bool applyingChanges = false;
    // `report`: a ground that cannot be dented says why (a dent asks; start does not).
    bool prepare(bool report = true);
};

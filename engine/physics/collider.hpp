#pragma once
// 3D colliders. A collider under a RigidBody (on its object or any descendant, down to a nested body)
// becomes one child of that body's compound shape; a collider with no body is static. Triggers never
// join a compound: they stand alone, follow their transform and report overlaps.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class HeightMapSource;

class Registry;
class RigidBody;
class PhysicsSystem;
namespace detail {
struct ColliderSlot;
}

class Collider : public Component {
  public:
    static void describe(TypeBuilder<Collider>& b);
    Collider() = default;
    // Copies take the settings, never the simulation state.
    Collider(const Collider& o)
        : Component(o), isTrigger_(o.isTrigger_), friction_(o.friction_), bounciness_(o.bounciness_) {}
    ~Collider() override = default;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool t);
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);

    // The body whose compound this collider belongs to (or whose trigger it is); null when static.
    RigidBody* attachedRigidbody() const;

    // The shape changed in a way the simulation cannot see (called by the setters).
    void markShapeDirty();

    // Internal: simulation state, written by the physics system only.
    detail::ColliderSlot* slot_ = nullptr;
    uint32_t shapeVersion_ = 1;

  protected:
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
};

class BoxCollider : public Collider {
  public:
    static void describe(TypeBuilder<BoxCollider>& b);
    Vec3 size() const { return size_; }
    void setSize(Vec3 s) {
        size_ = s;
        markShapeDirty();
    }
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) {
        center_ = c;
        markShapeDirty();
    }

  private:
    friend class PhysicsSystem;
    Vec3 size_{1.0f};
    Vec3 center_{0.0f};
};

class SphereCollider : public Collider {
  public:
    static void describe(TypeBuilder<SphereCollider>& b);
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        markShapeDirty();
    }
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) {
        center_ = c;
        markShapeDirty();
    }

  private:
    friend class PhysicsSystem;
    float radius_ = 0.5f;
    Vec3 center_{0.0f};
};

class CapsuleCollider : public Collider {
  public:
    static void describe(TypeBuilder<CapsuleCollider>& b);
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        markShapeDirty();
    }
    // Total height, end caps included.
    float height() const { return height_; }
    void setHeight(float h) {
        height_ = h;
        markShapeDirty();
    }
    // Axis of the capsule in local space: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void setDirection(int d) {
        direction_ = d;
        markShapeDirty();
    }
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) {
        center_ = c;
        markShapeDirty();
    }

  private:
    friend class PhysicsSystem;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
    Vec3 center_{0.0f};
};

// Triangles in the object's local space. A mesh component will hand its data over through setMesh();
// until then the data comes from the template ("vertices", "indices") or from code. On a dynamic body,
// or with `convex` set, the collider uses the convex hull of the vertices.
// Its triangles come from setMesh(), from the content, or else from the MeshFilter on the same object when
// it wakes.
class MeshCollider : public Collider {
  public:
    static void describe(TypeBuilder<MeshCollider>& b);
    void awake() override;
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    bool convex() const { return convex_; }
    void setConvex(bool c) {
        convex_ = c;
        markShapeDirty();
    }

  private:
    friend class PhysicsSystem;
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    bool convex_ = false;
};

// A grid of heights: samplesX * samplesZ values, row by row along X (heights[z * samplesX + x]), each 0..1
// and scaled by size.y. The grid spans size.x by size.z from the object's position toward +X and +Z.
// Without heights of its own it follows the height map on the same object (a terrain's), edits included.
class HeightFieldCollider : public Collider {
  public:
    static void describe(TypeBuilder<HeightFieldCollider>& b);
    void awake() override { followTerrain(); }
    void fixedUpdate() override { followTerrain(); }
    const std::vector<float>& heights() const { return heights_; }
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    Vec3 size() const { return size_; }
    void setHeights(std::vector<float> heights, int samplesX, int samplesZ, Vec3 size);
    // Heights x0..x1, z0..z1 (inclusive) of the grid it already has, from `samples` (a whole grid of the
    // same size): the physics patches its field over that region instead of building a new shape.
    void setHeightsRegion(const std::vector<float>& samples, int x0, int z0, int x1, int z1);
    // The region changed through setHeightsRegion since the last call (false: none); read by the physics.
    bool takeChangedRegion(int& x0, int& z0, int& x1, int& z1);
    // Height in world units above the object at a local (x, z), bilinear between samples; 0 outside.
    float sampleHeight(float x, float z) const;

  private:
    friend class PhysicsSystem;
    void followTerrain();
    std::vector<float> heights_;
    int changedX0_ = 1, changedZ0_ = 1, changedX1_ = 0, changedZ1_ = 0;  // empty when x0 > x1
    int samplesX_ = 0;
    int samplesZ_ = 0;
    Vec3 size_{1.0f, 1.0f, 1.0f};
    bool fromTerrain_ = false;
    uint64_t terrainVersion_ = 0;
    Ref<Component> terrain_;  // looked up once found, not every step
    HeightMapSource* source_ = nullptr;
};

// One point of a contact, in world space. The normal points from the other collider toward this side.
struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float separation = 0;  // negative when the colliders overlap
};

// What a collision notification tells one side about the other. Valid for the call only.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    RigidBody* rigidbody = nullptr;    // the other collider's body, if it has one
    Collider* thisCollider = nullptr;  // the collider of the receiving side
    // The other side's velocity minus this side's, before the step resolved the contact.
    Vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;

    SceneObject& object() const { return collider->object(); }
    Transform& transform() const { return collider->transform(); }
};

}  // namespace engine

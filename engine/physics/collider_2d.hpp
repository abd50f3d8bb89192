#pragma once
// 2D overlap shapes for flat objects (UI pieces and the like). There is no 2D simulation: every fixed
// step the PhysicsSystem tests the active 2D colliders against each other in the XY plane (world
// position, Z rotation and lossy scale of their objects) and sends onTriggerEnter2D / Stay2D / Exit2D to
// the components of both colliders' objects and of their bodies' objects. Colliders under the same
// Rigidbody2D never report each other. Disabling or destroying a collider sends no exit.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Registry;
class Rigidbody2D;

class Collider2D : public Component {
  public:
    static void describe(TypeBuilder<Collider2D>& b);
    Collider2D() = default;
    Collider2D(const Collider2D& o)
        : Component(o), offset(o.offset), isTrigger(o.isTrigger), shapeKind_(o.shapeKind_) {}
    Vec2 offset{0.0f};
    bool isTrigger = true;
    // The nearest Rigidbody2D on this object or an ancestor.
    Rigidbody2D* attachedRigidbody() const;

    // Internal: given by the physics system when it first sees the collider.
    uint32_t id_ = 0;
    // Internal: which shape this is, so the overlap check needs no cast per collider and step.
    enum class ShapeKind : uint8_t { None, Box, Circle };
    ShapeKind shapeKind_ = ShapeKind::None;
};

class BoxCollider2D : public Collider2D {
  public:
    static void describe(TypeBuilder<BoxCollider2D>& b);
    BoxCollider2D() { shapeKind_ = ShapeKind::Box; }
    Vec2 size{1.0f, 1.0f};
};

class CircleCollider2D : public Collider2D {
  public:
    static void describe(TypeBuilder<CircleCollider2D>& b);
    CircleCollider2D() { shapeKind_ = ShapeKind::Circle; }
    float radius = 0.5f;
};

// Marks a group of 2D colliders as one body; it is not simulated.
class Rigidbody2D : public Component {
  public:
    static void describe(TypeBuilder<Rigidbody2D>& b);
    bool isKinematic = true;
};

}  // namespace engine

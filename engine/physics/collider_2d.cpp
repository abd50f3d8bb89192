/*
 * Finds a 2D collider's body by searching the hierarchy anew on each call, and registers the
 * fields of the 2D components.
 */
#include "engine/physics/collider_2d.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

Rigidbody2D* Collider2D::attachedRigidbody() const { return object().getComponentInParent<Rigidbody2D>(); }

// shapeKind_ is not registered, because the constructors of the box and circle set it.
void Collider2D::describe(TypeBuilder<Collider2D>& b) {
    GW_FIELD(b, offset);
    GW_FIELD(b, isTrigger);
}

void BoxCollider2D::describe(TypeBuilder<BoxCollider2D>& b) {
    b.inherit<Collider2D>();
    GW_FIELD(b, size).range(0, 1e4);
}

void CircleCollider2D::describe(TypeBuilder<CircleCollider2D>& b) {
    b.inherit<Collider2D>();
    GW_FIELD(b, radius).range(0, 1e4);
}

void Rigidbody2D::describe(TypeBuilder<Rigidbody2D>& b) { GW_FIELD(b, isKinematic); }

}  // namespace engine

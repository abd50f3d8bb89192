#include "engine/physics/collider_2d.hpp"

#include "engine/core/scene_object.hpp"

namespace engine {

Rigidbody2D* Collider2D::attachedRigidbody() const { return object().getComponentInParent<Rigidbody2D>(); }

}  // namespace engine

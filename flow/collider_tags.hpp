#pragma once
// Tag tests on the other side of a trigger notification. A vehicle may carry its tag on the collider's
// own object or on the body the collider belongs to; both count.
#include <string_view>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"

inline bool colliderTagged(const engine::Collider& c, std::string_view tag) {
    if (c.compareTag(tag)) return true;
    engine::RigidBody* body = c.attachedRigidbody();
    return body && body->compareTag(tag);
}

// The scene object the collider's body sits on (the vehicle's root), else the collider's own object.
inline engine::SceneObject& colliderRoot(const engine::Collider& c) {
    engine::RigidBody* body = c.attachedRigidbody();
    return body ? body->object() : c.object();
}

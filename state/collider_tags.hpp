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

// How many of a vehicle's colliders are inside a trigger: each enters and leaves on its own, and the
// volume should react once for the vehicle. `enter` is true for the first one in; `leave` is true once
// none is left (also for an exit it never counted in, as after the volume was hidden).
struct CollidersInside {
    int count = 0;
    bool enter() { return ++count == 1; }
    bool leave() {
        if (count > 0) --count;
        return count == 0;
    }
};

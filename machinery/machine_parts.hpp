#pragma once
// Finding a machine's parts from the collider that touched a trigger: the part sits on the collider's own
// object or on one of its parents.
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"

template <class T>
T* partOf(const engine::Collider& c) {
    for (engine::Transform* t = &c.transform(); t; t = t->parent())
        if (T* part = t->object().getComponent<T>()) return part;
    return nullptr;
}

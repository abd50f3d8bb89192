#pragma once
// Internal to engine/physics: what the 3D step and the 2D overlap solver share to report pairs.
#include <cstdint>
#include <utility>

#include "engine/core/scene_object.hpp"

namespace engine::detail {

// One key per unordered pair of ids.
inline uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

// Every live component of an object, also disabled ones.
template <class F>
void toComponents(SceneObject& o, F&& f) {
    Ref<SceneObject> keep(&o);
    for (size_t i = 0; keep && i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->alive()) f(*c);
    }
}

}  // namespace engine::detail

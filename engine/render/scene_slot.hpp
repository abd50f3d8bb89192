#pragma once
// Where a component sits in one of the scene renderer's lists. A copy (a cloned object) starts outside
// every list: it registers itself when it is enabled.
namespace engine {

struct SceneSlot {
    int index = -1;
    SceneSlot() = default;
    SceneSlot(const SceneSlot&) {}
    SceneSlot& operator=(const SceneSlot&) { return *this; }
};

}  // namespace engine

#pragma once
// Blend-shape weights of an object's mesh, as animation writes them. The mesh renderer reads `weights`
// (index = blend shape) and can skip unchanged frames by `version()`. Weights are in the mesh's own units
// (0..100 by convention); nothing here clamps them.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class BlendShapeWeights : public Component {
  public:
    static void describe(TypeBuilder<BlendShapeWeights>& b);
    std::vector<float> weights;

    float weight(int i) const {
        return i >= 0 && i < static_cast<int>(weights.size()) ? weights[static_cast<size_t>(i)] : 0.0f;
    }
    // Grows the list as needed; negative indices are ignored.
    void setWeight(int i, float w) {
        if (i < 0) return;
        if (i >= static_cast<int>(weights.size())) weights.resize(static_cast<size_t>(i) + 1, 0.0f);
        if (weights[static_cast<size_t>(i)] == w) return;
        weights[static_cast<size_t>(i)] = w;
        ++version_;
    }
    uint64_t version() const { return version_; }

  private:
    uint64_t version_ = 0;
};

}  // namespace engine

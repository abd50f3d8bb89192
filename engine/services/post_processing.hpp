#pragma once
// Post-processing stand-ins that the quality setting switches: a layer on a camera (its enabled flag says
// whether post-processing runs) and a volume whose profile may hold ambient occlusion.
#include "engine/core/component.hpp"

namespace engine {

class PostProcessLayer : public Component {};

class PostProcessVolume : public Component {
  public:
    static void describe(TypeBuilder<PostProcessVolume>& b);
    bool ambientOcclusion = true;
};

}  // namespace engine

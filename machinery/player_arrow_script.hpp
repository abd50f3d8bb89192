#pragma once
// The guide arrow over the vehicle: each frame it turns to look at its target, when it has one.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class PlayerArrowScript : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<PlayerArrowScript>& b);
    engine::Ref<engine::SceneObject> Target;

    void update() override;
};

#pragma once
// The trailer's own parts. TrailerMovement shows the cargo the current level asks for, and for load
// number 1 starts the working machine with a load in its bucket.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class TrailerMovement : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<TrailerMovement>& b);
    // The cargo variants, by the level's TruckLoadNumber.
    std::vector<engine::Ref<engine::SceneObject>> Items;
    bool isLoaded = false;

    void start() override;
};

// On an object the trailer carries: touching the ground fails the open-world mission.
class trailerObjectHitGround : public engine::Component {
  public:
    void onCollisionEnter(const engine::Collision& collision) override;
};

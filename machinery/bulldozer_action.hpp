#pragma once
// The bulldozer's blade. Lowered and moving over mud, it dents the floor at most once per 2 units of
// travel and leaves a mound of pushed material behind at most once a second.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_system.hpp"

class HeavyVehicalControls;

class BulldozerAction : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<BulldozerAction>& b);
    engine::Ref<engine::SceneObject> Sand;
    bool gen = false;
    engine::Ref<HeavyVehicalControls> HVC;

    void update() override;
    void ClearGen() { gen = false; }

  private:
    engine::RaycastHit hit;
    engine::Vec3 initPoint{0.0f};
    engine::Vec3 lastPosition{0.0f};
    bool dented = false;  // no dent yet: the first one needs no distance from anywhere
};

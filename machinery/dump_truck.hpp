#pragma once
// A dump truck: with its bed raised over a target area it drops a pile there, once per load it carries,
// and counts the task two seconds after the pile lands.
#include <optional>

#include "engine/core/codec.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class HeavyVehicalControls;

class DumpTruck : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<DumpTruck>& b);
    engine::Ref<engine::SceneObject> point;  // the target area last entered
    float delay = 0;
    engine::TemplatePath Prefab;
    engine::Ref<engine::SceneObject> ParticalSystem;
    engine::Ref<HeavyVehicalControls> HVC;
    float Amount = 0;  // loads left

    void AnimationTriggerUnload();
    bool running() const { return runningstate; }

    void awake() override;
    void update() override;

  private:
    void TaskCompleteCall();
    engine::Routine drop();

    bool canUnload = false;
    bool runningstate = false;
    // Where the last drop started; none before the first, so the first drop works wherever the truck is.
    std::optional<engine::Vec3> Droppoint;
};

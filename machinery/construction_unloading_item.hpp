#pragma once
// A delivery target: takes one cargo item, arms a bucket's pour and shows its heap filling, and points a
// dump truck at itself.
#include "camera/work_target.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "state/levels.hpp"

class ConstructionUnloadingItem : public engine::Component, public WorkTarget {
  public:
    static void describe(engine::TypeBuilder<ConstructionUnloadingItem>& b);
    bool unloaded = false;
    engine::Ref<engine::SceneObject> Effect;
    engine::Ref<engine::SceneObject> ParentPoint;
    engine::EventList StartAction;
    engine::EventList EndAction;
    engine::Ref<engine::SceneObject> LoadedMaterial;  // its "Fill.DumpTruckFill" state shows the heap

    void loadMaterial(float value);
    Step workStep() const override { return unloaded ? Step::Done : Step::Deliver; }

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

  private:
    void TaskComplete();
};

// The share of the level's tasks done, 0..1; a level with no tasks has done none.
float taskFraction(const Levels& level);

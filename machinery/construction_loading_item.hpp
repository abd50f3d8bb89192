#pragma once
// A cargo item a forklift-like tool lifts and sets down in a delivery target.
#include "camera/work_target.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class ConstructionLoadingItem : public engine::Component, public WorkTarget {
  public:
    static void describe(engine::TypeBuilder<ConstructionLoadingItem>& b);
    engine::Ref<engine::SceneObject> highlightCube;
    engine::Ref<engine::SceneObject> box;  // its box collider goes off once the item is carried
    bool isLoaded = false;
    bool TaskDone = false;
    engine::Ref<engine::SceneObject> playerPosition;
    engine::Ref<engine::SceneObject> ParentJoint;
    engine::Ref<engine::SceneObject> LoadPosition;
    engine::EventList StartAction;
    engine::EventList AfterLoadAction;

    void Load();
    void UnLoad(engine::SceneObject* unloadPoint);
    engine::SceneObject* carrier() const { return temp.get(); }
    Step workStep() const override { return TaskDone ? Step::Done : isLoaded ? Step::Carried : Step::Take; }

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

  private:
    void boxOff();
    engine::Ref<engine::SceneObject> temp;  // the tool carrying the item
};

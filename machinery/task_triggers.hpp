#pragma once
// Trigger volumes that count a level's tasks as the vehicle drives into them, and one that fires event
// lists on entry and exit.
#include "camera/work_target.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/effects.hpp"

class TriggerEvent : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<TriggerEvent>& b);
    engine::EventList EnterEvent;
    engine::EventList ExitEvent;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

// Counts one task step when the vehicle first enters, then switches its own box collider off. Several
// colliders of one vehicle entering in the same step still count once.
class TaskCompleteTrigger : public engine::Component, public WorkTarget {
  public:
    static void describe(engine::TypeBuilder<TaskCompleteTrigger>& b);
    engine::Ref<engine::ParticleSystem> FinishEffect;

    void onTriggerEnter(engine::Collider& other) override;
    void TaskCompleteOnly();
    Step workStep() const override { return counted_ ? Step::Done : Step::Reach; }

  private:
    bool counted_ = false;
};

class ReachPoint : public engine::Component, public WorkTarget {
  public:
    static void describe(engine::TypeBuilder<ReachPoint>& b);
    bool reached = false;
    engine::Ref<engine::SceneObject> Effect;

    void onTriggerEnter(engine::Collider& other) override;
    Step workStep() const override { return reached ? Step::Done : Step::Reach; }
};

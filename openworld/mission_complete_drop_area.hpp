#pragma once
// A mission's end point: while its mission runs, the player driving in is offered the claim button.
#include "camera/work_target.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "state/collider_tags.hpp"

class MissionCompleteDropArea : public engine::Component, public WorkTarget {
  public:
    static void describe(engine::TypeBuilder<MissionCompleteDropArea>& b);
    int MissionID = 0;

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onDisable() override;
    // Shown (active) while its mission runs.
    Step workStep() const override { return Step::Reach; }

  private:
    bool awoken_ = false;
    CollidersInside inside_;  // the player's colliders in the area now
};

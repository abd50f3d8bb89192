#pragma once
// A floor area to be levelled: each push takes one off the pushes still needed and fills the HUD task
// bar; the push after the last one closes the floor and counts one task step.
#include "camera/work_target.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"

class FloorClear : public engine::Component, public WorkTarget {
  public:
    static void describe(engine::TypeBuilder<FloorClear>& b);
    bool canUpdate = false;
    bool CanClear = true;
    float TotalClearValue = 0;
    engine::Ref<engine::Image> fillbar;

    void onEnable() override;
    void DescreaseFloorValue();
    void TaskComplete();

    bool cleared() const { return isCleared; }
    Step workStep() const override { return isCleared ? Step::Done : Step::Reach; }
    float defauultValue() const { return DefauultValue; }

  private:
    void fillTaskBar(float share);  // the current level's task bar
    bool isCleared = false;
    float DefauultValue = 0;
};

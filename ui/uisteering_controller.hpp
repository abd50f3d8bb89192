#pragma once
// The on-screen steering wheel: turned by the finger's angle about its centre up to 160 degrees each way,
// back to straight at 250 degrees a second once let go. Its value steers the player's machine.
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/vehicle_touch_controls.hpp"

class UisteeringController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<UisteeringController>& b);
    float SteeringHorizantleValue = 0;
    // Where the value goes; empty: the touch controls above the wheel, when there are any.
    engine::Ref<engine::VehicleTouchControls> controls;

    void start() override;
    void update() override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;
    float angle() const { return wheelAngle; }

  private:
    float fingerAngle(engine::Vec2 p) const;
    void dragTo(engine::Vec2 p);
    engine::Ref<engine::LayoutRect> rect;
    engine::Vec2 centerPoint{0, 0};
    bool wheelBeingHeld = false;
    float wheelPrevAngle = 0;
    float wheelAngle = 0;
    float maximumSteeringAngle = 160;
    float wheelReleasedSpeed = 250;
};

#pragma once
// Widgets held rather than clicked: pedals, steering arrows, arm handles.
//
// HoldButton runs onPress when the first finger goes down on it and onRelease when the last finger that
// holds it lets go, slides off it, or the button is made non-interactable or hidden while held. Several
// fingers may hold one button; each finger is its own press, so two buttons can be held at once.
//
// SteeringWheel turns with the finger that grabbed it (the angle swept about its centre), up to
// maxAngle either way, and springs back to straight at returnSpeed once let go. It reports the turn
// as -1 (full left) .. 1 (full right) through onValueChanged and rotates its object to match.
#include <vector>

#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/button.hpp"

namespace engine {

class HoldButton : public Selectable {
  public:
    static void describe(TypeBuilder<HoldButton>& b);
    EventList onPress;
    EventList onRelease;

    // Room for every finger a screen tracks, made with the button, so a press mid-play allocates nothing.
    HoldButton() { fingers_.reserve(kFingers); }
    static constexpr size_t kFingers = 10;

    bool held() const { return !fingers_.empty(); }
    int pressCount() const { return presses_; }
    // Lets go of every finger (running onRelease if it was held).
    void release();
    // Switched off while held, it lets go at once.
    void setInteractable(bool on);

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDisable() override { release(); }

  private:
    void letGo(int finger);
    std::vector<int> fingers_;
    int presses_ = 0;
};

class SteeringWheel : public Selectable {
  public:
    static void describe(TypeBuilder<SteeringWheel>& b);
    float maxAngle = 180;      // degrees of wheel turn for full steering
    float returnSpeed = 360;   // degrees per second back to straight once let go
    EventList onValueChanged;  // with the turn, -1..1

    float value() const { return maxAngle > 0 ? angle_ / maxAngle : 0; }
    bool held() const { return finger_ >= 0; }

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDisable() override;
    void update() override;

  private:
    void setAngle(float a);
    float bearing(Vec2 screen) const;
    int finger_ = -1;
    float angle_ = 0;   // positive turns right (clockwise on screen)
    float grabAt_ = 0;  // the finger's bearing when it last moved
};

}  // namespace engine

#pragma once
// Buttons. A press on a button's object (or on a child that is not a handler itself) goes to every
// component of the object; releasing over the same object clicks, which runs onClick. A button that is
// not interactable takes presses from what is under it but its object gets no notifications at all.
#include "engine/core/event_list.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

// Base of the widgets that take pointer input and can be switched off.
class Selectable : public Component {
  public:
    bool interactable = true;
    // Multiplied into the graphic on the same object while pressed, and while not interactable.
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    void setInteractable(bool on);
    bool pressed() const { return pressed_; }
    // Puts the pressed or disabled look on the object's graphic; the UI does this every layout, so
    // writing `interactable` directly shows too.
    void applyTint();

    void onEnable() override { applyTint(); }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;

  protected:
    bool pressed_ = false;
};

class Button : public Selectable {
  public:
    static void describe(TypeBuilder<Button>& b);
    EventList onClick;
    int clicks() const { return clicks_; }

    // Runs onClick as a click would (for event lists and keys that stand in for the button).
    void press();
    void onPointerClick(const PointerEvent&) override;

  private:
    int clicks_ = 0;
};

}  // namespace engine

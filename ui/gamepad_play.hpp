#pragma once
// The gamepad in play. On the HUD the pad works the machine: the triggers are the pedals (throttle and
// brake) and the sticks work the arm's handles, each stick axis bound to a handle by the role the
// machine gives it; deflection scales the handle's step, so a full push moves it as fast as its HUD
// button and no faster, and two sticks move two functions at once. Excavators follow an operator's
// pattern, ISO or SAE (the swing on the left stick's sideways push either way; ISO puts the stick on
// the left stick's forward push and the boom on the right's, SAE the other way round), and steer on the
// D-pad; other machines steer on the left stick. A picks, X drops (when the HUD offers them), Y changes
// the camera, B and Start pause. Everywhere else the UI's pad menus move a focus through the buttons.
#include <string_view>

#include "engine/core/system.hpp"

enum class StickPattern { ISO, SAE };

class GamepadPlay : public engine::System {
  public:
    StickPattern pattern = StickPattern::ISO;

    void input(engine::Runtime& rt) override;
    void physicsStep(engine::Runtime& rt, float dt) override;

    // Which stick axis works a handle of this role on this kind of machine: the axis, and -1 or 1 for
    // which way is the handle's "up" button; axis Count when the role has no stick.
    struct Binding {
        int axis;
        float sense;
    };
    static Binding bindingFor(std::string_view role, bool excavator, StickPattern pattern);

  private:
    bool driving_ = false;
    int source_ = 0;
};

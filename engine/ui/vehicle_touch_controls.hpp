#pragma once
// The on-screen driving controls' link to the driving axes. It sits on the root of the controls' UI:
// hold buttons and the steering wheel call its operations, and it keeps what is held and sets it on an
// axis source of its own (engine/input) for whatever machine reads the axes: the pedals give Throttle
// and Brake, the arrows Steer in touch-button mode, the wheel Steer in steering-wheel mode (the tilt
// steers through the input layer itself). Only under mobile controls does any of it count. It shows the
// control group of the runtime's current mobile input mode: the pedals in every mode, the arrows for
// touch buttons, the wheel for steering-wheel mode, the tilt hint for tilt. Under keyboard controls, or
// with no player's machine (no active object tagged playerTag), every group is hidden. On desktop the
// keys steer in every mode (VehicleSettings.keyboardOnDesktop), which is how tilt is played without an
// accelerometer.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {

class Input;

class VehicleTouchControls : public Component {
  public:
    static void describe(TypeBuilder<VehicleTouchControls>& b);
    std::string playerTag = "Player";
    Ref<SceneObject> pedals;
    Ref<SceneObject> arrows;
    Ref<SceneObject> steeringWheel;
    Ref<SceneObject> tilt;
    // Switches the runtime to on-screen controls when it starts (showcases and test scenes; the game
    // does this at boot).
    bool useMobileControls = false;

    void setGas(bool on);
    void setBrake(bool on);
    void setLeft(bool on);
    void setRight(bool on);
    void setSteering(float v);

    // An active object tagged playerTag: the machine the controls are for.
    bool hasVehicle() const;

    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

  private:
    Input* input() const;
    void feed();
    void showGroups();
    bool gas_ = false, brake_ = false, left_ = false, right_ = false;
    float wheel_ = 0;
    int source_ = 0;  // the axis source while enabled, 0 otherwise
};

}  // namespace engine

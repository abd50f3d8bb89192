#pragma once
// The on-screen driving controls' link to the player's vehicle. It sits on the root of the controls'
// UI: hold buttons and the steering wheel call its operations, it keeps what is held and hands it to
// the VehicleController of the object tagged playerTag (found again whenever the vehicle is replaced,
// so a pedal held while the vehicle spawns still drives it), and it shows the control group of the
// runtime's current mobile input mode: the pedals in every mode, the arrows for touch buttons, the
// wheel for steering-wheel mode, the tilt hint for tilt. Under keyboard controls, or with no vehicle,
// every group is hidden. On desktop the keys steer in every mode (VehicleSettings.keyboardOnDesktop),
// which is how tilt is played without an accelerometer.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/vehicle_controller.hpp"

namespace engine {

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

    // The controller driven, found by tag; null when there is none.
    VehicleController* vehicle();

    void start() override;
    void update() override;
    void onDisable() override;

  private:
    void forward();
    void showGroups();
    bool gas_ = false, brake_ = false, left_ = false, right_ = false;
    float wheel_ = 0;
    Ref<VehicleController> target_;
};

}  // namespace engine

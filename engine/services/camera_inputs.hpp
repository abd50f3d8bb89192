#pragma once
// The mobile camera package stand-in: an orbit camera driven by three inputs a feeder writes every
// frame (horizontal and vertical turn, scroll for zoom), a mobile-inputs flag and index, and the hold
// buttons its on-screen zoom controls use.
//
// OrbitCamera turns yaw by horizontalInput and pitch by -verticalInput (degrees per unit, per frame, times
// the speeds) and moves in by scrollInput × zoomSpeed, only while mobileInputsEnabled; it places its
// object around `target` after each frame's updates. The inputs stay as written until written again.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/hold_button.hpp"

namespace engine {

class OrbitCamera : public Component {
  public:
    static void describe(TypeBuilder<OrbitCamera>& b);
    Ref<SceneObject> target;
    Vec3 targetOffset{0, 1.5f, 0};
    float distance = 10;
    float minDistance = 3;
    float maxDistance = 30;
    float yaw = 0;
    float pitch = 20;
    float minPitch = -10;
    float maxPitch = 80;
    float turnSpeed = 1;
    float zoomSpeed = 20;

    bool mobileInputsEnabled = false;
    // Which on-screen scheme the package shows: 0 none (touch-free), 1 and 2 the touch schemes.
    int mobileInputsIndex = 1;
    float horizontalInput = 0;
    float verticalInput = 0;
    float scrollInput = 0;

    void lateUpdate() override;
};

// A hold button whose hold value is 1 while a finger holds it, else 0.
class InputHoldButton : public HoldButton {
  public:
    static void describe(TypeBuilder<InputHoldButton>& b);
    float holdValue() const { return held() ? 1.0f : 0.0f; }
};

}  // namespace engine

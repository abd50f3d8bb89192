#pragma once
// Feeds the mobile camera package from swipes instead of an on-screen stick: a classified swipe sets a
// turn input that fades once the finger stops producing classified moves, and the two zoom hold buttons
// give the scroll input. The package's mobile-inputs index shows or hides the zoom buttons.
#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/render_types.hpp"
#include "engine/services/camera_inputs.hpp"
#include "engine/ui/button.hpp"

class SwipeCameraInputs : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SwipeCameraInputs>& b);
    using GetCardinalDirections = CardinalDirections;
    engine::Ref<engine::OrbitCamera> cameraController;
    float sensibilityScroll = 0.5f;
    float sensibilityX = 0.5f;
    float sensibilityY = 0.5f;
    bool invertJoystickX = false, invertJoystickY = false;
    engine::Ref<engine::InputHoldButton> scrollUpButton, scrollDownButton;
    bool candrag = false;
    float MinSwipeLength = 5;
    static inline Swipe1 SwipeDirection = Swipe1::None;

    void onEnable() override;
    void update() override;
    void Can_Drag(bool value) { candrag = value; }
    engine::Vec2 turnInput() const { return swipeInput; }
    static void resetStatics() { SwipeDirection = Swipe1::None; }

  private:
    void playSwipeSound();
    engine::Ref<engine::SceneObject> joystick;
    engine::Ref<engine::Button> changeCamerasButton;
    engine::Vec2 joystickInput{0};
    float scrollInput = 0;
    bool error = false;
    engine::Vec2 swipeInput{0};
    engine::Vec2 _firstPressPos{0};
    engine::Vec2 _secondPressPos{0};
    engine::Vec2 _currentSwipe{0};
    engine::Rect area;
    engine::Ref<engine::SceneObject> SwipeObject;
};

// A component with no behaviour; scenes carry it where a swipe detector is wanted later.
class swipeDetectionForCamera : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<swipeDetectionForCamera>&) {}
    void start() override {}
    void update() override {}
};

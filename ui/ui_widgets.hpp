#pragma once
// Small pieces placed on interface objects: a blinking image, a button that acts by its name, lifecycle
// notifications as event lists, a parallax layer and a screen-point probe.
#include <string>

#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"

class ImageFader : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<ImageFader>& b);
    engine::Ref<engine::Image> img;
    void start() override;

  private:
    engine::Routine blink();
    engine::Routine fade(float to);
};

class OnClickEvents : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<OnClickEvents>& b);
    std::string buttonName;
    void awake() override;
    // A pointer release and the registered CustomClickUp operation share one path, so both act
    // alike.
    void onPointerUp(const engine::PointerEvent&) override { CustomClickUp(); }
    void CustomClickUp();
    void OnCoinsUnlock();

  private:
    engine::Ref<engine::Button> button;
};

class OnLifecycleEvents : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<OnLifecycleEvents>& b);
    // Each list is invoked by one callback below, so their relative order is whatever order the
    // engine makes those calls in.
    engine::EventList Enable, Disable, OnStart, OnAwake;
    void awake() override { OnAwake.invoke(); }
    void start() override { OnStart.invoke(); }
    void onEnable() override { Enable.invoke(); }
    void onDisable() override { Disable.invoke(); }
};

class Parallax : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Parallax>& b);
    // Left unset in a template that cannot reach the scene's camera: then the main camera.
    engine::Ref<engine::Transform> cam;
    float distanceX = 0, distanceY = 0;
    float smoothingX = 1, smoothingY = 1;
    void start() override;
    void update() override;

  private:
    // Camera position stored by the last update; the layer is moved by the difference from it.
    engine::Vec3 previousCamPos{0, 0, 0};
};

class TargetOverUi : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<TargetOverUi>&) {}
    void update() override;
};

#pragma once
// World-space markers: LookAtCamera keeps one facing the main camera without tilting;
// IconSizewithcameraWorld scales one with its distance from the camera so it keeps its size on screen.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class LookAtCamera : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<LookAtCamera>& b);
    engine::Ref<engine::SceneObject> camera;

    void awake() override;
    void lateUpdate() override;
};

class IconSizewithcameraWorld : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<IconSizewithcameraWorld>& b);
    void start() override;
    void lateUpdate() override;

  private:
    engine::Ref<engine::SceneObject> maincam;
};

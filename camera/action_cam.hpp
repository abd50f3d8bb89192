#pragma once
// Trigger volumes that change the view while the player's machine is inside them: ActionCam swaps the
// main camera for its own action camera; CameraRotationTrigger puts the vehicle controller's camera in
// its wheel view and back to the chase view on the way out.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "state/collider_tags.hpp"

class ActionCam : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<ActionCam>& b);
    bool CamShow = false;
    engine::Ref<engine::Camera> MainCam;
    engine::Ref<engine::Camera> actionCam;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

  private:
    CollidersInside inside_;
};

class CameraRotationTrigger : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CameraRotationTrigger>& b);
    engine::Ref<engine::SceneObject> cam;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

  private:
    CollidersInside inside_;
};

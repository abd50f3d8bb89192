#pragma once
// The follow point: sits on the driven vehicle plus an offset. Outside the free orbit it also turns with
// the vehicle, so the viewpoints hung under it keep their place around the machine.
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class OffroadCameraController;

class FollowPlayer : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<FollowPlayer>& b);
    engine::Ref<engine::SceneObject> PlayerTarget;
    float speed = 2;
    engine::Vec3 offset{0};

    void start() override;
    void update() override;
    void Restart();

  private:
    bool setOnce = false;
    engine::Ref<OffroadCameraController> OffCameraC;
};

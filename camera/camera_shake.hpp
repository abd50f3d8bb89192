#pragma once
// A short roll shake of the main camera: ten times 2 degrees of roll and back, 0.01 s each way, while the
// camera rig on the same object stands still; then the camera's angles from before the shake come back.
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class OffroadCameraController;

class CameraShake : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CameraShake>& b);
    engine::Ref<engine::SceneObject> Anim;

    void start() override;
    void onDisable() override;
    // A shake asked for while one runs is ignored: the angles kept for the end stay the unshaken ones.
    void Cam_Shake();
    void OffShaking();
    bool shaking() const { return running_; }

  private:
    engine::Routine shake();
    engine::Ref<OffroadCameraController> occ;
    engine::Vec3 Last{0};
    int i = 0;
    bool running_ = false;
};

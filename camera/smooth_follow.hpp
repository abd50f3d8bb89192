#pragma once
// A damped third-person follow camera: keeps `distance` behind and `height` above its target, turning
// toward the target's yaw (plus RotationY) and rising or sinking by the damping factors, and looks at it.
// First- and third-person targets swap through ThirdPerson/FirstPerson; step buttons nudge height and
// distance.
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/text.hpp"

class SmoothFollow : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SmoothFollow>& b);
    engine::Ref<engine::SceneObject> target;
    float distance = 10;
    float height = 5;
    float RotationY = 0;
    float rotationDamping = 0;
    float heightDamping = 0;
    bool Free = false;
    bool isTutorial = false;
    engine::Ref<engine::Text> Height, Distance;
    engine::Ref<engine::SceneObject> firstPerson, thirdPerson;

    void start() override;
    void lateUpdate() override;

    void HeightChange(bool Change) { height += Change ? 0.3f : -0.3f; }
    void DistanceChange(bool Change) { distance += Change ? 0.3f : -0.3f; }
    void ThirdPerson();
    void FirstPerson();
    void RotateCamera();
    void resetY();

  private:
    engine::Ref<engine::SceneObject> currentLevelFinalCameraPosition, cameraFailTransform;
    bool end = false;
    float StartMousePoint = 0, EndMousePoint = 0;
};

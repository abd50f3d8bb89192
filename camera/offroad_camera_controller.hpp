#pragma once
// The gameplay camera, for now a plain follow camera: each late step it takes the pose the driven
// vehicle's chase camera asks for, or, at the fixed viewpoints, a pose around the vehicle. The view types
// are the ones the HUD's camera button cycles through.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class OffroadCameraController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<OffroadCameraController>& b);
    enum class CamType : int {
        Free = 0,
        Rotating = 1,
        Point1 = 2,
        Point2 = 3,
        Point3 = 4,
        Point4 = 5,
        Point5 = 6
    };

    CamType camType = CamType::Free;
    // How quickly the camera closes on its target pose (per second).
    float smoothing = 6;
    // Zoom input from the HUD: taken off the chase distance every frame until a bound.
    float scrollValue = 0;
    float DistanceCam = 9;
    float MinDistance = 5;
    float MaxDistance = 14;

    void ZoomIn() { scrollValue = 0.5f; }
    void ZoomOut() { scrollValue = -0.5f; }

    void lateUpdate() override;
    void setCamType(CamType t) { camType = t; }
};

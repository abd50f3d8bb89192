#pragma once
// The menu showroom camera: the menu view shows the menu model, the garage view the selection model
// with its turn-and-pinch controls.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

enum class CameraViewPoints : int { Sofa = 0, tableview = 1, jeepview = 2 };

class cameraViewAngles : public engine::Component {
  public:
    struct CameraPoints {
        static void describe(engine::RecordBuilder<CameraPoints>& b);
        engine::Ref<engine::SceneObject> point;
        CameraViewPoints CVP = CameraViewPoints::Sofa;
    };
    static void describe(engine::TypeBuilder<cameraViewAngles>& b);
    engine::Ref<engine::SceneObject> MenuJeep, SelectionJeep;
    std::vector<CameraPoints> points;
    engine::Ref<engine::SceneObject> Cam, LevelCam, CameraControl, Map;

    void start() override;
    void Menuview();
    void Gurage();

  private:
    void moveTo(size_t entry);
    engine::Ref<engine::SceneObject> DestinationPoint;
    bool Move = false, setCam = false;
};

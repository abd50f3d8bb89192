/*
 * Puts the showroom camera on a listed viewpoint and shows the model that belongs to that view.
 * start() plays the menu music and opens the menu view; Menuview() and Gurage() then switch views
 * by setting the same three objects in opposite ways.
 */
#include "camera/camera_view_angles.hpp"

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"

void cameraViewAngles::start() {
    if (SoundsManager* s = SoundsManager::Instance()) s->PlayMenuBGSound();
    Menuview();
}

// entry is a position in points, not a CVP value, so the order of the list decides which view is
// which. A bad index or an empty point is logged and leaves the camera where it was; the caller
// still swaps the models.
void cameraViewAngles::moveTo(size_t entry) {
    if (!Cam) {
        runtime().log().error("cameraViewAngles: no Cam to move");
        return;
    }
    if (entry >= points.size() || !points[entry].point) {
        runtime().log().error("cameraViewAngles: viewpoint " + std::to_string(entry) + " is missing");
        return;
    }
    engine::Transform& p = points[entry].point->transform();
    Cam->transform().setPositionAndRotation(p.position(), p.rotation());
}

void cameraViewAngles::Menuview() {
    if (CameraControl) CameraControl->setActive(false);
    moveTo(0);
    if (MenuJeep) {
        MenuJeep->setActive(true);
        engine::Vec3 at = MenuJeep->transform().position();
        MenuJeep->transform().setPosition(engine::Vec3(at.x, at.y + 1, at.z));
    }
    if (SelectionJeep) SelectionJeep->setActive(false);
}

void cameraViewAngles::Gurage() {
    if (CameraControl) CameraControl->setActive(true);
    // Index 2 needs at least three entries in points.
    moveTo(2);
    if (MenuJeep) MenuJeep->setActive(false);
    if (SelectionJeep) SelectionJeep->setActive(true);
}

void cameraViewAngles::CameraPoints::describe(engine::RecordBuilder<CameraPoints>& b) {
    GW_FIELD(b, point);
    GW_FIELD(b, CVP);
}

void cameraViewAngles::describe(engine::TypeBuilder<cameraViewAngles>& b) {
    GW_FIELD(b, MenuJeep);
    GW_FIELD(b, SelectionJeep);
    GW_FIELD(b, points);
    GW_FIELD(b, Cam);
    GW_FIELD(b, LevelCam);
    GW_FIELD(b, CameraControl);
    GW_FIELD(b, Map);
    b.op("Menuview", &cameraViewAngles::Menuview);
    b.op("Gurage", &cameraViewAngles::Gurage);
}

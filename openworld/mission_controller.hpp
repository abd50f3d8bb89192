#pragma once
// A mission pad: a trigger volume that offers its mission to the player standing on it, and plays the
// mission's route preview (a camera flight from one point to another over the drop area).
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "openworld/open_wold_class.hpp"
#include "state/collider_tags.hpp"

class OpenWorldManager;

class MissionController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MissionController>& b);
    OpenWoldClass ThisMission;

    void awake() override;
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onDestroy() override;

    void MissionView();

    bool previewing() const { return CameStart; }

  private:
    engine::Routine preview();
    // Puts the gameplay camera, the controls and the HUD back after a preview.
    void endPreview();
    OpenWorldManager* manager() const;

    CollidersInside inside_;  // the player's colliders on the pad now
    bool CameStart = false;
    bool PointA = false;
    bool PointB = false;
    engine::Ref<engine::Camera> maincam;
    engine::Ref<engine::SceneObject> InGameControlls;
    // The corner buttons as the flight found them, given back when it ends.
    bool storeWasShown_ = false;
    bool backWasShown_ = false;
};

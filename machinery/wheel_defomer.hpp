#pragma once
// Presses ruts into a terrain under a moving wheel, at most once per updateDelay.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/renderer.hpp"
#include "machinery/terrain_deformer.hpp"

class WheelDefomer : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<WheelDefomer>& b);
    bool isActive = true;
    engine::Ref<engine::MeshRenderer> WheelMesh;  // not read
    float updateDelay = 0.1f;
    float widthMultiplayer = 1;                  // not read
    float intensityDivide = 10;                  // not read
    engine::Ref<TerrainDeformer> targetTerrain;  // the scene's first when empty
    bool updateTextire = false;                  // not read

    void start() override;
    void update() override;
    bool armed() const { return canUpdate; }

  private:
    bool canUpdate = false;
    engine::WheelHit hit;
    engine::Ref<engine::WheelCollider> _collider;
    engine::Ref<engine::RigidBody> rigd;
    engine::Quat q{1, 0, 0, 0};
    engine::Vec3 p{0.0f};
    // The re-arm timer: pending from this scaled time on.
    bool rearmPending_ = false;
    double rearmFrom_ = 0;
};

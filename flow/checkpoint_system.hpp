#pragma once
// The vehicle's reset. In a challenge level the reset puts the vehicle back where it last drove through a
// checkpoint (or where it started), with its trailer taken off and hitched again a second later; in the
// open world it lifts the vehicle a little so that it drops back onto its wheels.
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class CheckpointSystem : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CheckpointSystem>& b);
    // A copy of the pose, never the live transform: the start pose must not move with the vehicle.
    struct Pose {
        static void describe(engine::RecordBuilder<Pose>& b);
        engine::Vec3 position{0.0f};
        engine::Quat rotation{1, 0, 0, 0};
    };
    Pose LastCheckpoint;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    void loadLastCheckpoint();
    void AddTrailerAfterReset();
    void ResetNow() { reset = false; }

    bool lifting() const { return reset; }

  private:
    void still();
    bool reset = false;
};

// Places one vehicle of a list, chosen by index.
class SpawnPlayer : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SpawnPlayer>& b);
    std::vector<engine::Ref<engine::SceneObject>> Vehical;
    engine::Ref<engine::SceneObject> ActiveVehicle;
    std::vector<engine::Ref<engine::SceneObject>> Controller;
    int currentV = 0;

    void _SpawnPlayer();

  private:
    int current = 0;
};

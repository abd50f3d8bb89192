#pragma once
#include <string>
#include <string_view>
#include <vector>
// A working machine's arm: up to three handles, each holding one animation layer's clip at a normalised
// time between two limits, the upper body's swing, and the checks that close and empty the bucket.
#include <cstdint>

#include "engine/anim/animation_controller.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"

class VehicleAction;
class VehicalSoundSystem;

enum class vehicalType : int32_t { ForkLifter = 0, Excavator = 1, Loader = 2 };

class HeavyVehicalControls : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<HeavyVehicalControls>& b);
    int vehicalNumberOfHandels = 0;
    vehicalType VType = vehicalType::ForkLifter;
    engine::Ref<engine::SceneObject> UperBody;
    float RotaionMultiplayer = 1;
    engine::Vec3 tempPos{0.0f};
    engine::Ref<engine::RigidBody> Rig;
    engine::Ref<engine::AnimationController> Anim;
    bool CraneControl = false;
    float speed = 1;
    float Handle1Range = 0;
    float Handle2Range = 0;
    float Handle3Range = 0;
    float VerticalRotation = 1;
    float Handle1LowerLimit = 0;
    float Handle1UpperLimit = 1;
    float Handle2LowerLimit = 0;
    float Handle2UpperLimit = 1;
    float Handle3LowerLimit = 0;
    float Handle3UpperLimit = 1;
    engine::Ref<engine::VehicleController> vehicleController;
    engine::Ref<VehicleAction> VAction;
    float minVal = 0;
    float maxVal = 1;
    int HandleNumber = 0;
    bool Positive = false;
    bool auto_ = false;  // "auto" in content: armed automatic close
    int DependOnHandle = 0;
    float motion = 0;  // signed swing input set by the scene or an animation
    bool CanPlayAction = false;
    // What each handle works, for controls that bind by function (a pad's sticks): handles 1 to 3 in
    // order, then the upper body's swing; "boom", "stick", "bucket", "swing", "lift", "tilt", "blade" …
    std::vector<std::string> HandleRoles;

    void Handle1_Button(bool up);
    void Handle2_Button(bool up);
    void Handle3_Button(bool up);
    void Handle4_Button(bool up);
    // One frame of held swing (a key, a slew button): a step of Handle4_Button per frame of a 60 Hz
    // display, in proportion to the frame's time at any other rate, so the arm turns as fast at 30 or 144
    // frames a second.
    void slewFrame(bool up);
    // One step of a handle moved by a share of its button's step: amount -1..1 (sign is up or down),
    // so a full push moves exactly as the button does and no faster. Handle 4 swings the upper body.
    void moveHandle(int handle, float amount);
    // The handle (1 to 4) content gave this role, 0 when none.
    int handleForRole(std::string_view role) const;
    void AutoPick();
    void AutoDrop();
    void nowUnload(bool value);
    void MoveForword();
    void autoLoad();
    void unload();
    // For the easy scheme's clips (animation events): arms the automatic close, and sets a handle's value
    // and pose, so the handle layers take the arm where a clip hands it over and a handle press or the
    // automatic cycle goes on from there.
    void ArmAuto() { auto_ = true; }
    void SetHandle1(float value);
    void SetHandle2(float value);
    void SetHandle3(float value);
    bool armed() const { return auto_; }

    bool canUnload() const { return canUnload_; }
    VehicalSoundSystem* vss() const { return VSS.get(); }

    void start() override;
    void update() override;

  private:
    void MouthHandler();
    void handleStep(int layer, float& value, float lower, float upper, float amount);
    void swing(float step);
    // Plays a handle's state on its layer; a layer the controller lacks logs once and plays nothing.
    void pose(int layer, float value);

    bool canUnload_ = false;
    engine::Ref<VehicalSoundSystem> VSS;
    bool warnedAnim_ = false;
};

// The state each arm layer plays: "Handle1.Handle1" on layer 0 and so on.
const char* handleState(int layer);

#pragma once
// The tow hitch: hitches one trailer at the connection point and drags it there every frame, turning it
// after the vehicle with a damped rotation; shows the guide arrow and widens the gameplay camera while a
// trailer hangs on.
//
// The trailer is placed, not simulated: a placed body pushes whatever it is put into with no limit, and a
// trailer swung into the vehicle would throw it. So the trailer and what it carries pass through the
// vehicle that tows it, the trailer turns at most kMaxTurnPerFrame degrees a frame and folds no further
// than kJackknifeAngle from the vehicle's heading, and reversing into that fold is the one push the pair
// gives the vehicle: a brake to a stop, never harder than kMaxPush.
#include <string>

#include "engine/core/codec.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "flow/flow_hooks.hpp"

class TrailerSystem : public engine::Component, public CheckpointResetHook {
  public:
    static void describe(engine::TypeBuilder<TrailerSystem>& b);
    engine::Ref<engine::SceneObject> ConnectionPoint;
    engine::Ref<engine::SceneObject> Arrow;
    bool LevelHasTrailer = false;
    // The trailer hitched on the vehicle's first frame; empty for a vehicle that starts without one.
    engine::TemplatePath currentTrailer;

    // Degrees a frame the trailer may turn at most.
    static constexpr float kMaxTurnPerFrame = 2.0f;
    // Degrees between the trailer's heading and the vehicle's at which the pair is folded as far as it goes.
    static constexpr float kJackknifeAngle = 35.0f;
    // The hardest the folded pair may brake the vehicle, in m/s^2, and its swing, in degrees/s^2.
    static constexpr float kMaxPush = 6.0f;
    static constexpr float kMaxSpinDown = 360.0f;

    void start() override;
    void fixedUpdate() override;
    void update() override;

    void AddTrailer(const engine::TemplatePath& Trailer);
    // The same, for event lists and buttons, which pass the template's resource path.
    void AddTrailerByPath(std::string_view Trailer) { AddTrailer({std::string(Trailer)}); }
    void RemoveTrailer();
    void RemoveTrailerOpenWorld();
    // A checkpoint reset lets the trailer go and hitches the level's trailer again once the machine
    // stands at the checkpoint.
    void checkpointResetStarting() override;
    void checkpointResetDone() override;
    void setArrowPoint(engine::SceneObject* direction);
    void HideArrow();

    bool traillerAdded() const { return TraillerAdded; }
    engine::SceneObject* trailer() const { return trailerobj.get(); }

  private:
    bool openWorld() const;
    void setCameraMinDistance(float d);

    // Signed degrees from the vehicle's heading to the trailer's, about the world's up (-180..180).
    float foldAngle() const;
    // The trailer's bodies and the vehicle's pass through each other.
    void keepClearOfTrailer();

    engine::Ref<engine::SceneObject> trailerobj;
    bool TraillerAdded = false;
    bool folded_ = false;  // reversing is braked until the trailer comes back from the limit
    // No hinge or hingeSpring: the trailer is posed on the hitch each frame, never jointed.
};

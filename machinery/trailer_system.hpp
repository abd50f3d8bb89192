#pragma once
// The tow hitch: hitches one trailer at the connection point and drags it there every frame, turning it
// after the vehicle with a damped rotation; shows the guide arrow and widens the gameplay camera while a
// trailer hangs on.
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

    void start() override;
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

    engine::Ref<engine::SceneObject> trailerobj;
    bool TraillerAdded = false;
    // No hinge or hingeSpring: the trailer is posed on the hitch each frame, never jointed.
};

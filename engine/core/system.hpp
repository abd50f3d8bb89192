#pragma once
// A subsystem the runtime drives at fixed points of the frame (input, physics, render, audio) and tells
// about hierarchy changes. Physics, rendering, audio and input each register one.
namespace engine {

class Runtime;
class SceneObject;
class Component;

class System {
  public:
    virtual ~System() = default;
    // Start of the frame, before any component runs.
    virtual void input(Runtime&) {}
    // After each fixed step's fixedUpdate pass; trigger and collision notifications go out from here.
    virtual void physicsStep(Runtime&, float /*dt*/) {}
    // After destruction at the end of the frame.
    virtual void render(Runtime&) {}
    virtual void audio(Runtime&, float /*unscaledDt*/) {}
    // An object joined the world, left it, was (de)activated or re-parented, or its components changed.
    virtual void hierarchyChanged(SceneObject&) {}
    // A built object about to join the world, or built ahead to join it later (Runtime::keepInstances):
    // what the system would otherwise make on its first use (a mesh, say) is made now, so an object
    // shown or spawned mid-play makes nothing then.
    virtual void prepare(SceneObject&) {}
    // Called just before the object's or component's memory goes; references to it must be dropped.
    virtual void objectDestroyed(SceneObject&) {}
    virtual void componentDestroyed(Component&) {}
};

}  // namespace engine

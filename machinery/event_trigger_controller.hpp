#pragma once
// World events the vehicle sets off by driving in: objects held up until the player arrives and then
// dropped, and an effect that runs while the player is inside a volume.
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/effects.hpp"
#include "state/collider_tags.hpp"

// Every body under this object is held (kinematic, hidden) from creation; a "Player" collider entering
// lets them all fall from rest. Nothing is held or dropped while Parent is empty.
class EventTriggerController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<EventTriggerController>& b);
    engine::Ref<engine::SceneObject> Parent;
    engine::Ref<engine::AudioSource> sound;

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;

    const std::vector<engine::Ref<engine::SceneObject>>& items() const { return Items; }

  private:
    void drop();
    bool canAnimate = false;  // nothing animates the items; they fall
    std::vector<engine::Ref<engine::SceneObject>> Items;
};

// Plays its effect while the player is inside, stops it when the last of the player's colliders leaves.
class EventTriggerParticalSystem : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<EventTriggerParticalSystem>& b);
    engine::Ref<engine::ParticleSystem> system;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

  private:
    CollidersInside inside_;  // the player's colliders in the volume now
};

#pragma once
// A vehicle's engine: the start sound, then a running loop whose pitch follows the speed, and a mud loop.
#include "engine/audio/audio_refs.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "flow/flow_hooks.hpp"

class JeepSoundSystem : public engine::Component, public EngineSound {
  public:
    static void describe(engine::TypeBuilder<JeepSoundSystem>& b);
    engine::Ref<engine::VehicleController> CarControllerCheck;  // kept for content; speed comes from the body
    engine::Ref<engine::AudioSource> source;                    // one-shots; the source on this object
    engine::Ref<engine::AudioSource> EngineSource;
    engine::Ref<engine::AudioSource> MudSource;
    engine::AudioClipRef EngineStart;
    engine::AudioClipRef Race;
    engine::AudioClipRef EngineStop;
    engine::AudioClipRef Suspension;
    engine::AudioClipRef Hit;
    engine::AudioClipRef TireSlipInMud;
    float topSpeed = 100;  // km/h

    void start() override;
    void update() override;
    void Engine_Start() override;
    void Engine_Stop();
    void StopAllSound();
    void MudSound();

    bool running() const { return nowRace; }
    // Engine_Start was called and no Engine_Stop since (the start sound may still be playing).
    bool started() const override { return started_; }
    float speedKmh() const { return currentSpeed; }

  private:
    engine::Routine raceAfterStart();
    float speedNow() const;  // km/h of the nearest body on the vehicle or above it
    float share(float kmh) const;
    bool nowRace = false;
    bool started_ = false;
    float currentSpeed = 0;
    float pitch = 0;
};

/*
 * Turns the speed of the vehicle's body into engine and mud sound. Engine_Start plays a one-shot
 * and launches a routine that sets nowRace after a fixed delay. While that flag is set, update()
 * adjusts the loop's pitch and starts the loop whenever it isn't playing. The mud loop ignores the
 * flag and takes the speed at the moment it is called.
 */
#include "machinery/jeep_sound_system.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"
#include "engine/physics/rigid_body.hpp"

namespace {
constexpr float kToKmh = 3.6f;
constexpr double kStartLength = 3.0;  // the start sound runs this long before the loop takes over
constexpr float kEngineRange = 10.0f;
constexpr float kMudRange = 15.0f;
// With a range of 10 and a top speed of 100, 25 km/h gives 0.25 * 10 = 2.5. The pitch stays at 1
// up to 10 km/h and at 3 from 30 km/h.
float loopPitch(float share, float range) { return std::clamp(share * range, 1.0f, 3.0f); }
}  // namespace

void JeepSoundSystem::start() {
    source = getComponent<engine::AudioSource>();
    for (engine::AudioSource* s : {source.get(), EngineSource.get(), MudSource.get()})
        if (s) s->mute = false;
}

float JeepSoundSystem::speedNow() const {
    // Without a body the speed is 0, which leaves the loops at pitch 1.
    const auto* body = object().getComponentInParent<engine::RigidBody>();
    return body ? glm::length(body->velocity()) * kToKmh : 0.0f;
}

// A top speed of zero or less would divide by zero: such an engine just idles.
float JeepSoundSystem::share(float kmh) const { return topSpeed > 0 ? kmh / topSpeed : 0.0f; }

void JeepSoundSystem::update() {
    // While the engine isn't running currentSpeed isn't refreshed, so speedKmh() keeps its last
    // value.
    if (!nowRace) return;
    currentSpeed = speedNow();
    // This member holds the raw share of top speed; the clamped pitch goes straight to the source.
    pitch = share(currentSpeed);
    if (!EngineSource) return;
    EngineSource->pitch = loopPitch(pitch, kEngineRange);
    if (!EngineSource->isPlaying()) EngineSource->Play();
}

engine::Routine JeepSoundSystem::raceAfterStart() {
    co_await engine::seconds(kStartLength);
    nowRace = true;
}

void JeepSoundSystem::Engine_Start() {
    started_ = true;
    if (source)
        source->PlayOneShot(EngineStart);
    else
        runtime().log().errorf("JeepSoundSystem on {}: no audio source for the start sound", name());
    // Started even without a source, so the loop still comes in after the delay.
    startRoutine(raceAfterStart());
}

void JeepSoundSystem::Engine_Stop() {
    if (source && source->isPlaying()) {
        // Stopping comes first because the stop sound uses the same source and would otherwise be
        // cut off.
        source->Stop();
        source->clip = engine::AudioClipRef();
    }
    nowRace = false;
    started_ = false;
    if (source) source->PlayOneShot(EngineStop);
}

// Mutes without stopping: nowRace is untouched, so update() keeps the loop going unheard.
void JeepSoundSystem::StopAllSound() {
    for (engine::AudioSource* s : {source.get(), EngineSource.get(), MudSource.get()})
        if (s) s->mute = true;
}

void JeepSoundSystem::MudSound() {
    if (!MudSource) return;
    MudSource->pitch = loopPitch(share(speedNow()), kMudRange);
    // Repeated calls change the pitch without restarting a loop that is already playing.
    if (!MudSource->isPlaying()) MudSource->Play();
}

void JeepSoundSystem::describe(engine::TypeBuilder<JeepSoundSystem>& b) {
    GW_FIELD(b, CarControllerCheck);
    GW_FIELD(b, EngineSource);
    GW_FIELD(b, MudSource);
    GW_FIELD(b, EngineStart);
    GW_FIELD(b, Race);
    GW_FIELD(b, EngineStop);
    GW_FIELD(b, Suspension);
    GW_FIELD(b, Hit);
    GW_FIELD(b, TireSlipInMud);
    GW_FIELD(b, topSpeed);
    b.op("Engine_Start", &JeepSoundSystem::Engine_Start);
    b.op("Engine_Stop", &JeepSoundSystem::Engine_Stop);
    b.op("StopAllSound", &JeepSoundSystem::StopAllSound);
    b.op("MudSound", &JeepSoundSystem::MudSound);
}

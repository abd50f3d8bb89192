/*
 * Plays the lever click as a one-shot and starts or stops the lever and engine sounds, each on its
 * own source reference. A method whose source is empty does nothing.
 */
#include "machinery/vehical_sound_system.hpp"

#include "engine/core/registration.hpp"

void VehicalSoundSystem::LiverPressed() {
    if (EngineSoundEffect) EngineSoundEffect->PlayOneShot(LiverClick);
}

void VehicalSoundSystem::liverMoving(bool on) {
    if (!LiverSource) return;
    if (!on) {
        LiverSource->Stop();
        return;
    }
    LiverSource->clip = Liver;
    // Callers repeat this every physics step while a button is held; the check keeps the sound
    // from starting over.
    if (!LiverSource->isPlaying()) LiverSource->Play();
}

void VehicalSoundSystem::EngineSound(bool on, float value) {
    if (!EngineSource) return;
    if (!on) {
        EngineSource->Stop();
        return;
    }
    EngineSource->clip = Engine;
    // value reaches the pitch only once the source is playing.
    if (EngineSource->isPlaying())
        EngineSource->pitch = value;
    else
        EngineSource->Play();
}

void VehicalSoundSystem::describe(engine::TypeBuilder<VehicalSoundSystem>& b) {
    GW_FIELD(b, Engine);
    GW_FIELD(b, Liver);
    GW_FIELD(b, EngineStart);
    GW_FIELD(b, EngineStop);
    GW_FIELD(b, LiverClick);
    GW_FIELD(b, EngineSource);
    GW_FIELD(b, LiverSource);
    GW_FIELD(b, EngineSoundEffect);
    b.op("LiverPressed", &VehicalSoundSystem::LiverPressed);
    b.op("liverMoving", &VehicalSoundSystem::liverMoving);
}

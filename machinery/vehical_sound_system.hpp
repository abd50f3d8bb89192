/*
 * Keeps clips apart from the sources that play them, with separate references for engine, lever
 * and one-shots, so each can be controlled by itself.
 */
#pragma once
// A working machine's engine and lever sounds.
#include "engine/audio/audio_refs.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class VehicalSoundSystem : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<VehicalSoundSystem>& b);
    engine::AudioClipRef Engine;
    engine::AudioClipRef Liver;  // the lever-moving loop
    engine::AudioClipRef EngineStart;
    engine::AudioClipRef EngineStop;
    engine::AudioClipRef LiverClick;
    engine::Ref<engine::AudioSource> EngineSource;
    engine::Ref<engine::AudioSource> LiverSource;
    engine::Ref<engine::AudioSource> EngineSoundEffect;  // one-shots

    void LiverPressed();
    void liverMoving(bool on);
    // value is the pitch, and is ignored when on is false.
    void EngineSound(bool on, float value);
};

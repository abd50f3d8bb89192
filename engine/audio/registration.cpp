#include "engine/core/registration.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"

namespace engine::audio {

void registerComponents(Registry& reg) {
    reg.type<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("outputGroup", &AudioSource::outputGroup)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause)
        .op("PlayOneShot", &AudioSource::PlayOneShotNamed);
}

}  // namespace engine::audio

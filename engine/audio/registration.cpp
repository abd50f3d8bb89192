#include "engine/core/registration.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"

namespace engine::audio {

void registerComponents(Registry& reg) { reg.add<AudioSource>("AudioSource"); }

}  // namespace engine::audio

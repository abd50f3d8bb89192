/*
 * Makes AudioSource known to the registry under its type name.
 */
#include "engine/audio/registration.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/registration.hpp"

namespace engine::audio {

void registerComponents(Registry& reg) { reg.add<AudioSource>("AudioSource"); }

}  // namespace engine::audio

#pragma once
// The audio folder's types for the registry: AudioSource.
#include "engine/core/registry.hpp"

namespace engine::audio {

void registerComponents(Registry& reg);

}  // namespace engine::audio

#pragma once
// The audio folder's types for the registry: AudioSource.
namespace engine {
class Registry;
}

namespace engine::audio {

void registerComponents(Registry& reg);

}  // namespace engine::audio

/*
 * Declares camera registration against a forward-declared registry, so it includes no engine
 * header.
 */
#pragma once
namespace engine {
class Registry;
}
void registerCameraComponents(engine::Registry& reg);

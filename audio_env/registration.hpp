/*
 * Declares the registration entry point, forward-declaring Registry to avoid engine includes.
 */
#pragma once
namespace engine {
class Registry;
}
void registerAudioEnvComponents(engine::Registry& reg);

/*
 * Declares the call that registers the state layer with a registry.
 */
#pragma once
namespace engine {
class Registry;
}
void registerStateComponents(engine::Registry& reg);

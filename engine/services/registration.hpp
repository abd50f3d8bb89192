/*
 * Declares the function that adds the service components to a registry.
 */
#pragma once
namespace engine {
class Registry;
namespace services {
void registerComponents(Registry& reg);
}
}  // namespace engine

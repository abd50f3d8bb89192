/*
 * Declares the module's registration function; a forward-declared Registry is enough for a
 * reference parameter.
 */
#pragma once
namespace engine {
class Registry;
}
void registerMachineryComponents(engine::Registry& reg);

/*
 * Declares two registration entry points, needing only a forward-declared Registry.
 */
#pragma once
namespace engine {
class Registry;
}
void registerFlowComponents(engine::Registry& reg);
void registerLevelRunComponents(engine::Registry& reg);

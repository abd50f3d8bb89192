/*
 * Declares the one call that registers the game's UI components.
 */
#pragma once
namespace engine {
class Registry;
}
void registerGameUiComponents(engine::Registry& reg);

/*
 * Declares the open-world registration call; taking Registry by reference needs only its forward
 * declaration.
 */
#pragma once
namespace engine {
class Registry;
}
void registerOpenWorldComponents(engine::Registry& reg);

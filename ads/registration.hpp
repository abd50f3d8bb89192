/*
 * Declares the hook through which registerGame adds the ads component types.
 */
#pragma once
namespace engine {
class Registry;
}
void registerAdsComponents(engine::Registry& reg);

#pragma once
// A machine's paint: the spawned level machine and the showroom models are painted the same way.
#include <string>

#include "engine/core/scene_object.hpp"

// Gives every renderer under `root` drawn with `body` one shared copy coloured like `paint`; how many.
int paintVehicleModel(engine::SceneObject& root, const std::string& body, const std::string& paint);

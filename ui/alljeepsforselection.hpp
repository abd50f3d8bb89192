#pragma once
// A list of showroom models for the scene; no behaviour.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class alljeepsforselection : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<alljeepsforselection>& b);
    std::vector<engine::Ref<engine::SceneObject>> Alljeeps;
};

#pragma once
// Marks a machine that starts with its load; it does nothing itself.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class AutoLoad : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<AutoLoad>&) {}
};

#pragma once
// What a machine's arm handles are called on the HUD panel. A machine without one keeps the panel's own
// titles (the excavator's boom, arm and bucket).
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class HandleTitles : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<HandleTitles>& b);
    std::string Handle1;
    std::string Handle2;
    std::string Handle3;
};

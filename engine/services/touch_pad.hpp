#pragma once
// A touch-pad input area: drags on it feed a virtual look axis, scaled by its sensitivities.
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

namespace engine {

class TouchPad : public Component {
  public:
    static void describe(TypeBuilder<TouchPad>& b);
    float xSensitivity = 1;
    float ySensitivity = 1;
};

}  // namespace engine

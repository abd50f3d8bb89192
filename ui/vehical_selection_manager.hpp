#pragma once
// One showroom model per level index; the one for the chosen level is shown.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class VehicalSelectionManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<VehicalSelectionManager>& b);
    std::vector<engine::Ref<engine::SceneObject>> Vehicals;
    engine::Ref<engine::SceneObject> currentVehical;
    void EnbaleSelectionScreen();
};

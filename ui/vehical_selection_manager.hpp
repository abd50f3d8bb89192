#pragma once
// One showroom stand per level index; the one for the chosen level is shown. A stand holds one model per
// entry of its carousel (its ShowroomModel children, in order), and only the browsed one is out.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class VehicalSelectionManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<VehicalSelectionManager>& b);
    std::vector<engine::Ref<engine::SceneObject>> Vehicals;
    engine::Ref<engine::SceneObject> currentVehical;
    void EnbaleSelectionScreen();
    // Puts out the shown stand's model `index` and puts the others away; how many models the stand has.
    int ShowModel(int index);
};

#pragma once
// Shatters its object's mesh on the object's first frame: every triangle becomes a small two-sided
// piece ("Triangle 0", "Triangle 1", ... per sub-mesh) with a box collider and a body, blown apart from
// near the centre and removed 5 to 10 s later. The object itself is hidden and, when asked, destroyed.
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/runtime.hpp"

class DestructibleObject : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<DestructibleObject>& b);

    void start() override;
    void SplitMesh(bool destroy);

  private:
    engine::Routine splitMesh(bool destroy);
    bool split_ = false;
};

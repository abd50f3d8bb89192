#pragma once
// A breakable target: a hard enough hit from a wrecking object (tagged "destroy") swaps it for its
// broken version (its first child, inactive until then), counts one task and removes it 3 s later.
// Only the first break counts, however many colliders of the wrecker touch it in the same step.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"

class BallHit : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<BallHit>& b);

    void awake() override;
    void onCollisionEnter(const engine::Collision& c) override;
    void DestoryAfter();
    bool isDestroyed() const { return destroyed; }

  private:
    bool destroyed = false;
    void breakNow();
};

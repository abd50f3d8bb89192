#pragma once
// A mound of pushed sand that the blade flattens: once touched by the blade it runs its blend shape up
// to `maxDown` at `speed` weight units a second, once only.
#include "engine/anim/blend_shape_weights.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"

class DirtMovementOnBulldozer : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<DirtMovementOnBulldozer>& b);
    bool flat = false;  // blend shape 1 when true, 0 when false
    engine::Ref<engine::SkinnedMeshRenderer> Skin;
    float speed = 100;
    float maxDown = 100;

    void awake() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

    bool flattening() const { return des; }
    bool flattened() const { return done; }

  private:
    float t = 0;
    bool des = false;
    bool done = false;
};

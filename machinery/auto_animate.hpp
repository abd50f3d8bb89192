#pragma once
// A ride: the vehicle that drives in is put under an animated point, whose animation then carries it.
// Nothing takes it off again.
#include "engine/anim/animation_controller.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class AutoAnimate : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<AutoAnimate>& b);
    engine::Ref<engine::SceneObject> AnimationPoint;  // carries an animation controller, disabled until used

    void onTriggerEnter(engine::Collider& other) override;
    engine::SceneObject* carried() const { return temp.get(); }

  private:
    engine::Ref<engine::SceneObject> temp;
};

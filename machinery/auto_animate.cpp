#include "machinery/auto_animate.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "state/collider_tags.hpp"

void AutoAnimate::onTriggerEnter(engine::Collider& other) {
    if (!colliderTagged(other, "Player")) return;
    if (!AnimationPoint) {
        runtime().log().errorf("AutoAnimate on {}: no AnimationPoint to carry the vehicle", name());
        return;
    }
    // The vehicle's root is the object holding its body; a collider without a body rides with its own
    // object. The body is held kinematic so the animation, not the physics step, moves it.
    temp = &colliderRoot(other);
    temp->transform().setParent(&AnimationPoint->transform(), true);
    if (auto* body = temp->getComponent<engine::RigidBody>()) body->setKinematic(true);
    if (auto* anim = AnimationPoint->getComponent<engine::AnimationController>())
        anim->setEnabled(true);
    else
        runtime().log().errorf("AutoAnimate on {}: {} has no animation controller", name(),
                               AnimationPoint->name());
}

void AutoAnimate::describe(engine::TypeBuilder<AutoAnimate>& b) { GW_FIELD(b, AnimationPoint); }

/*
 * Follows a bucket through a pile: in with the mouth open, out with it closed, then loaded. The
 * trigger handlers only record this in two flags and `loaderaction`; update acts on them each
 * frame, shrinking the pile and at last loading the bucket and destroying the pile. The shrinking
 * and growing run as routines that scale DirtObject.
 */
#include "machinery/dirt_or_mud_pickup.hpp"

#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/transform.hpp"
#include "machinery/vehicle_action.hpp"
#include "state/collider_tags.hpp"

// Kept as the divisor for the pile's height, since DirtAmount itself falls as the pile is dug.
void DirtOrMudPickup::awake() { defaultdirt = DirtAmount; }

// Tries the collider's own tag first, then that of the body it belongs to, so a bucket is also
// found through its untagged colliders. Other colliders give null quietly; only a tagged mouth
// without a VehicleAction is logged.
VehicleAction* DirtOrMudPickup::bucketOf(engine::Collider& other) {
    engine::SceneObject* mouth = nullptr;
    if (other.compareTag("mouth"))
        mouth = &other.object();
    else if (engine::RigidBody* body = other.attachedRigidbody(); body && body->compareTag("mouth"))
        mouth = &body->object();
    if (!mouth) return nullptr;
    auto* va = mouth->getComponent<VehicleAction>();
    if (!va)
        runtime().log().error("DirtOrMudPickup on " + name() + ": bucket " + mouth->name() +
                              " has no VehicleAction");
    return va;
}

void DirtOrMudPickup::onTriggerEnter(engine::Collider& other) {
    VehicleAction* va = bucketOf(other);
    if (!va) return;
    loaderaction = va;
    if (va->MouthOpen) {
        mouthopenOnEnter = true;
        va->onDirt = true;
        StartAction.invoke();
    } else {
        mouthopenOnEnter = false;
    }
}

void DirtOrMudPickup::onTriggerExit(engine::Collider& other) {
    if (!mouthopenOnEnter) return;
    VehicleAction* va = bucketOf(other);
    if (!va) return;
    if (!va->MouthOpen) {
        mouthCloseOnExit = true;
        va->onDirt = false;
        ExitAction.invoke();
    } else {
        mouthCloseOnExit = false;
    }
}

void DirtOrMudPickup::update() {
    if (!loaderaction) return;
    // Only whole units are taken: an amount of 2.5 gives up 2 and keeps 0.5.
    if (mouthopenOnEnter) DecreaseDirt(static_cast<int>(std::trunc(DirtAmount)));
    if (!loaderaction->isLoaded && mouthCloseOnExit) {
        // Cleared before the material check, so a bad DirtNumber is logged once per dig and not
        // every frame.
        mouthopenOnEnter = false;
        mouthCloseOnExit = false;
        if (DirtNumber < 0 || DirtNumber > static_cast<int>(VehicleAction::particals::Sand)) {
            runtime().log().error("DirtOrMudPickup on " + name() + ": DirtNumber " +
                                  std::to_string(DirtNumber) + " is no material; the pile is not taken");
            return;
        }
        AfterPickup.invoke();
        loaderaction->loaded(DirtNumber);
        runtime().destroy(&object());
    }
}

void DirtOrMudPickup::DecreaseDirt(int unit) {
    if (DirtPileFinished) return;
    DirtAmount -= static_cast<float>(unit);
    startRoutine(shrink());
}

void DirtOrMudPickup::setHeight(float y) {
    if (!DirtObject) return;
    DirtObject->transform().setLocalScale({1, y, 1});
}

engine::Routine DirtOrMudPickup::shrink() {
    // DirtAmount is already lowered, so `i` adds one unit back and lets it run out in steps of
    // 0.05. With a starting amount of 1, nothing left and MaxScale 2, the height sinks from 2
    // towards 0.
    float i = 1;
    while (i > 0) {
        // A pile created without an amount has no height to shrink from: it is shown empty.
        if (defaultdirt > 0) {
            setHeight(MaxScale * (DirtAmount + i) / defaultdirt);
        } else {
            if (!warnedScale)
                runtime().log().error("DirtOrMudPickup on " + name() + ": no starting amount; shown empty");
            warnedScale = true;
            setHeight(0);
        }
        i -= 0.05f;
        co_await engine::seconds(0.01);
    }
    if (DirtAmount <= 0) DirtPileFinished = true;
}

void DirtOrMudPickup::OnDrop() {
    dropped_ = true;
    setHeight(0);
    startRoutine(grow());
    std::vector<engine::Collider*> colliders;
    object().getComponents(colliders);
    for (engine::Collider* c : colliders) c->setEnabled(false);
}

engine::Routine DirtOrMudPickup::grow() {
    // About a hundred steps raise the height towards 1, whatever MaxScale is; DirtAmount is set
    // only once they are done.
    float i = 0;
    while (i < 1) {
        setHeight(i);
        i += 0.01f;
        co_await engine::seconds(0.01);
    }
    DirtAmount = 1;
}

void DirtOrMudPickup::describe(engine::TypeBuilder<DirtOrMudPickup>& b) {
    GW_FIELD(b, DirtObject);
    GW_FIELD(b, DirtNumber);
    GW_FIELD(b, DirtAmount);
    GW_FIELD(b, DirtPileFinished);
    GW_FIELD(b, MaxScale);
    GW_FIELD(b, MinScale);
    GW_FIELD(b, StartAction);
    GW_FIELD(b, ExitAction);
    GW_FIELD(b, AfterPickup);
    b.op("OnDrop", &DirtOrMudPickup::OnDrop);
}

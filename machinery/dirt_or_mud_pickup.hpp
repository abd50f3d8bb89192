#pragma once
// A pile of material with a trigger volume. A bucket that enters with its mouth open digs it (the pile
// sinks away) and takes its material once it leaves with its mouth closed and is empty. A dropped pile
// grows in place and can no longer be entered.
#include "camera/work_target.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"

class VehicleAction;

class DirtOrMudPickup : public engine::Component, public WorkTarget {
  public:
    static void describe(engine::TypeBuilder<DirtOrMudPickup>& b);
    engine::Ref<engine::SceneObject> DirtObject;
    int DirtNumber = 0;
    float DirtAmount = 1;
    bool DirtPileFinished = false;
    float MaxScale = 2;
    float MinScale = 0;
    engine::EventList StartAction;
    engine::EventList ExitAction;
    engine::EventList AfterPickup;

    void awake() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void DecreaseDirt(int unit);
    void OnDrop();

    bool openOnEnter() const { return mouthopenOnEnter; }
    bool closedOnExit() const { return mouthCloseOnExit; }
    // A dropped pile is no longer dug.
    Step workStep() const override { return DirtPileFinished || dropped_ ? Step::Done : Step::Take; }

  private:
    float defaultdirt = 0;
    engine::Ref<VehicleAction> loaderaction;
    bool mouthopenOnEnter = false;
    bool mouthCloseOnExit = false;
    bool canLoad = false;
    bool nowLoad = false;
    bool warnedScale = false;
    bool dropped_ = false;

    VehicleAction* bucketOf(engine::Collider& other);
    void setHeight(float y);
    engine::Routine shrink();
    engine::Routine grow();
};

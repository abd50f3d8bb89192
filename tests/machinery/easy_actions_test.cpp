// The easy scheme on the shipped arm machines: inside an action zone the panel offers Pick, then Drop, and
// each plays the machine's own clip, which moves the real arm so the same pile, bucket and cargo code does
// the work it does when the handles are worked.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/animation_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "machinery/construction_loading_item.hpp"
#include "machinery/construction_unloading_item.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/ui_input_controls.hpp"
#include "machinery/vehicle_action.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

engine::SceneObject* box(work_test::WorkWorld& s, const char* name, const char* tag, Vec3 at, Vec3 size,
                         bool trigger) {
    engine::SceneObject* o = s.rt().createObject(name);
    o->setTag(tag);
    o->transform().setPosition(at);
    auto* b = o->addComponent<engine::BoxCollider>();
    b->setSize(size);
    b->setTrigger(trigger);
    return o;
}

// Where a clip of the Easy layer takes the tool: sampled by posing the layer, which then goes back to the
// state and time it was playing.
Vec3 toolAt(HeavyVehicalControls* hvc, const char* state, float t) {
    engine::AnimationController* anim = hvc->Anim.get();
    const int layer = anim->layerIndex("Easy");
    const std::string was = anim->currentState(layer);
    const float wasAt = anim->normalisedTime(layer);
    anim->play(state, layer, t);
    Vec3 p = hvc->VAction->transform().position();
    anim->play("Easy." + was, layer, wasAt);
    return p;
}

// The time in a clip at which the tool is at its lowest (or highest).
float extremeOf(HeavyVehicalControls* hvc, const char* state, bool lowest) {
    float best = 0, at = toolAt(hvc, state, 0).y;
    for (float t = 0; t <= 1.0f; t += 0.02f) {
        float y = toolAt(hvc, state, t).y;
        if (lowest ? y < at : y > at) at = y, best = t;
    }
    return best;
}

// A cargo item as the levels build it: a kinematic trigger round the load, `centre` above its lift point.
ConstructionLoadingItem* cargo(work_test::WorkWorld& s, Vec3 at, float centre) {
    engine::SceneObject* o = box(s, "Cargo", "pickupitem", at, {1.2f, 1.1f, 1.2f}, true);
    o->getComponent<engine::BoxCollider>()->setCenter({0, centre, 0});
    auto* body = o->addComponent<engine::RigidBody>();
    body->setKinematic(true);
    body->setUseGravity(false);
    return o->addComponent<ConstructionLoadingItem>();
}

struct EasyWorld {
    work_test::WorkWorld s{1};
    engine::SceneObject* machine = nullptr;
    HeavyVehicalControls* hvc = nullptr;
    UIInputControls* panel = nullptr;

    void start(const char* tmpl) {
        box(s, "Slab", "ground", {0, -0.5f, 0}, {80, 1, 80}, false);
        s.refs->_UIController = s.rt().createObject("DrivingControls");
        engine::SceneObject* hud = s.place("ui/machine_controls");
        ASSERT_TRUE(hud);
        panel = hud->getComponent<UIInputControls>();
        machine = s.place(tmpl);
        ASSERT_TRUE(machine);
        hvc = machine->getComponent<HeavyVehicalControls>();
        ASSERT_TRUE(hvc && hvc->VAction && hvc->Anim);
        s.w.run(1);
        ASSERT_TRUE(panel->EasyControls->activeInHierarchy());  // a fresh settings record plays Easy
        ASSERT_FALSE(panel->pickButton->activeSelf());          // nothing to do outside a zone
        // One zone round all the work the arm reaches from where the machine stands.
        engine::SceneObject* zone = s.place("work/action_zone", machine->transform().position());
        auto* zoneBox = zone->getComponent<engine::BoxCollider>();
        zoneBox->setSize({30, 30, 30});
        zoneBox->setCenter({0, 0, 0});
        s.w.frames(4);  // the zone's notice, then the panel's next physics step
        ASSERT_TRUE(hvc->CanPlayAction);
    }
    // Presses a shown button as the panel's own button does; fails when the panel does not show it.
    void press(bool pick) {
        engine::SceneObject* shown = pick ? panel->pickButton.get() : panel->DropButton.get();
        engine::SceneObject* hidden = pick ? panel->DropButton.get() : panel->pickButton.get();
        ASSERT_TRUE(shown->activeSelf());
        ASSERT_FALSE(hidden->activeSelf());
        if (pick)
            panel->AutoPickAction();
        else
            panel->AutoDropAction();
    }
    bool until(const std::function<bool()>& done, double seconds) { return s.w.stepUntil(done, seconds); }
    Vec3 ahead() const { return machine->transform().forward(); }
};

// Buckets: the pick clip digs a pile into the bucket, the drop clip tips it into a target, and the target
// counts the task one second after the pour, as when the handles do it.
TEST(EasyActions, PickDigsAPileAndDropTipsItIntoATarget) {
    struct Case {
        const char* machine;
        float driveIn;  // seconds into the pick clip the open bucket is driven into the pile; 0: within reach
        bool cycleDigs;
    };
    for (const Case& c : {Case{"vehicles/excavator", 0.0f, true}, Case{"vehicles/loader", 0.6f, false},
                          Case{"vehicles/big_truck", 0.6f, false}}) {
        SCOPED_TRACE(c.machine);
        EasyWorld t;
        t.start(c.machine);
        if (HasFatalFailure()) return;
        HeavyVehicalControls* hvc = t.hvc;
        const Vec3 dig = toolAt(hvc, "Easy.Pick", extremeOf(hvc, "Easy.Pick", true));
        const Vec3 carry = toolAt(hvc, "Easy.Carry", 0);
        // A driven machine's pile waits ahead of it until the open bucket is driven in.
        const Vec3 pileSpot(dig.x, 0, dig.z);
        engine::Ref<engine::SceneObject> pile(
            t.s.place("work/gravel_pile", c.driveIn > 0 ? pileSpot + t.ahead() * 8.0f : pileSpot));
        ASSERT_TRUE(pile);
        t.s.w.run(1);
        ASSERT_FALSE(hvc->VAction->isLoaded);  // the arm at rest takes nothing
        t.press(true);
        if (HasFatalFailure()) return;
        if (c.driveIn > 0) {
            t.s.w.run(c.driveIn);
            pile->transform().setPosition(pileSpot);
        }
        const int easy = hvc->Anim->layerIndex("Easy");
        // While the arm is in a clip neither button shows (from the panel's first step after the press).
        int frames = 0, shownMidClip = 0;
        ASSERT_TRUE(t.until(
            [&] {
                if (++frames > 2 && UIInputControls::easyClipPlaying(*hvc) &&
                    (t.panel->pickButton->activeSelf() || t.panel->DropButton->activeSelf()))
                    ++shownMidClip;
                return hvc->VAction->isLoaded;
            },
            10));
        EXPECT_EQ(shownMidClip, 0);
        // Dug by the clip's own motion, or (the excavator) by the automatic cycle the clip hands over to.
        EXPECT_TRUE(hvc->Anim->isInState(easy, c.cycleDigs ? "Dig" : "Pick"));
        EXPECT_FALSE(pile);  // the pile went into the bucket
        ASSERT_TRUE(t.until([&] { return hvc->Anim->isInState(easy, "Carry"); }, 10));
        t.s.w.frames(2);  // the panel's next step shows Drop for the held load

        // A hopper round the lifted bucket, with a floor the tipped bucket faces.
        const Vec3 ahead = t.ahead();
        box(t.s, "Hopper", "Untagged", carry, {3.5f, 3, 3.5f}, true)
            ->addComponent<ConstructionUnloadingItem>();
        box(t.s, "HopperFloor", "ground", carry + ahead * 1.5f - Vec3(0, 2.2f, 0), {2.5f, 0.1f, 2.5f}, false);
        t.s.w.frames(4);
        EXPECT_EQ(t.s.tasksLeft(), 1);  // a loaded bucket in the hopper pours only when it tips
        t.press(false);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(t.until([&] { return !hvc->VAction->isLoaded; }, 6));
        EXPECT_TRUE(t.until([&] { return t.s.tasksLeft() == 0; }, 2));
    }
}

// Cargo: the crane's pick lowers the hook onto a bundle and takes it; the forks take a pallet driven onto
// them. The drop clip then moves the load into a target it would not reach standing still, which takes it
// for the task.
TEST(EasyActions, DropSetsCargoDownInATarget) {
    struct Case {
        const char* machine;
        bool hooked;  // taken by the pick clip (else driven onto the forks)
    };
    for (const Case& c : {Case{"vehicles/crane", true}, Case{"vehicles/forklift", false}}) {
        SCOPED_TRACE(c.machine);
        EasyWorld t;
        t.start(c.machine);
        if (HasFatalFailure()) return;
        HeavyVehicalControls* hvc = t.hvc;
        const int easy = hvc->Anim->layerIndex("Easy");
        ConstructionLoadingItem* item = nullptr;
        if (c.hooked) {
            const Vec3 low = toolAt(hvc, "Easy.Pick", extremeOf(hvc, "Easy.Pick", true));
            t.press(true);
            if (HasFatalFailure()) return;
            t.s.w.run(1.3);  // the boom luffed up, the hook about to come down
            item = cargo(t.s, low + Vec3(0, 0.1f, 0), -0.45f);  // a bundle hanging below its lift point
            t.s.w.frames(4);
            ASSERT_FALSE(item->isLoaded);  // the hook hangs clear of it
            ASSERT_TRUE(t.until([&] { return item->isLoaded; }, 8));
            ASSERT_TRUE(t.until([&] { return hvc->Anim->isInState(easy, "Carry"); }, 8));
        } else {
            item = cargo(t.s, {0, 0, 30}, 0.55f);
            t.s.w.frames(2);
            const Vec3 front = t.machine->transform().position() + t.ahead() * 1.6f;  // driven onto the forks
            item->transform().setPosition({front.x, 0, front.z});
            ASSERT_TRUE(t.until([&] { return item->isLoaded; }, 1));
        }
        ASSERT_TRUE(hvc->VAction->isLoaded);
        // The target lies where the drop clip carries the load at its furthest, clear of where it stands now.
        const bool carried = hvc->Anim->isInState(easy, "Carry");
        const char* drop = carried ? "Easy.Drop" : "Easy.DropFromRest";
        const Vec3 from = toolAt(hvc, carried ? "Easy.Carry" : "Easy.Idle", 0);
        const Vec3 far = toolAt(hvc, drop, extremeOf(hvc, drop, c.hooked));
        const Vec3 load = item->transform().position() + Vec3(0, c.hooked ? -0.45f : 0.55f, 0);
        engine::SceneObject* bay = box(t.s, "Bay", "Untagged", load + (far - from), {1.6f, 0.4f, 1.6f}, true);
        auto* target = bay->addComponent<ConstructionUnloadingItem>();
        target->ParentPoint = t.s.rt().createObject("Spot", &bay->transform());
        t.s.w.frames(4);
        ASSERT_FALSE(item->TaskDone);
        t.press(false);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(t.until([&] { return item->TaskDone; }, 8));
        EXPECT_EQ(t.s.tasksLeft(), 0);
        EXPECT_FALSE(hvc->VAction->isLoaded);
        EXPECT_EQ(item->transform().parent(), &target->ParentPoint->transform());
        // The clip plays on to its end and gives the arm back to the handles.
        EXPECT_TRUE(t.until([&] { return hvc->Anim->isInState(easy, "Idle"); }, 8));
    }
}

}  // namespace

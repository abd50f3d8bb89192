// Easy-scheme action volumes: a bucket or tool inside lets its machine play the pick or drop action.
#include <gtest/gtest.h>

#include "machinery/easy_control_action_trigger.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/vehicle_action.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

// Each test spawns a tool at z -8, well clear of the 3 deep trigger box around (0, 1, 0), moves it
// to z 0 and reads the result from CanPlayAction on the one shared machine. The tool reaches that
// machine only through the HVC link on its VehicleAction, which tool() leaves unset when linked is
// false.
struct Zone : ::testing::Test {
    work_test::WorkWorld s;
    engine::SceneObject* zone = nullptr;
    HeavyVehicalControls* hvc = nullptr;

    void SetUp() override {
        zone = s.rt().createObject("PickZone");
        zone->transform().setPosition({0, 1, 0});
        auto* box = zone->addComponent<engine::BoxCollider>();
        box->setSize({3, 2, 3});
        box->setTrigger(true);
        zone->addComponent<EasyControlActionTrigger>();
        hvc = s.rt().createObject("Machine")->addComponent<HeavyVehicalControls>();
    }
    engine::SceneObject* tool(const char* tag, bool linked) {
        engine::SceneObject* t = s.tool("Tool", tag, {0, 1, -8}, {0.5f, 0.5f, 0.5f});
        auto* va = t->addComponent<VehicleAction>();
        if (linked) va->HVC = hvc;
        return t;
    }
    void move(engine::SceneObject* t, float z) {
        t->transform().setPosition({0, 1, z});
        // Frames must run after the move, or the zone has no chance to notice the tool entering or
        // leaving before the flag is read.
        s.w.frames(2);
    }
};

TEST_F(Zone, ABucketOrToolInsideLetsItsMachineAct) {
    for (const char* tag : {"mouth", "action"}) {
        SCOPED_TRACE(tag);
        engine::SceneObject* t = tool(tag, true);
        move(t, 0);
        EXPECT_TRUE(hvc->CanPlayAction);
        move(t, -8);
        EXPECT_FALSE(hvc->CanPlayAction);
        // Both passes share the zone and the machine, so the first tool goes before the next tag
        // is tried.
        s.rt().destroy(t);
    }
}

TEST_F(Zone, OtherTagsDoNothingAndUnlinkedToolsAreNamed) {
    engine::SceneObject* t = tool("Player", true);
    move(t, 0);
    EXPECT_FALSE(hvc->CanPlayAction);
    engine::SceneObject* loose = tool("mouth", false);
    move(loose, 0);
    EXPECT_FALSE(hvc->CanPlayAction);
    // The message carries the object names, PickZone from SetUp and Tool from tool(), so renaming
    // either breaks this check.
    EXPECT_TRUE(s.logged("EasyControlActionTrigger on PickZone: Tool is not linked to a machine"));
}

TEST_F(Zone, SwitchingTheZoneOffTakesTheActionAway) {
    engine::SceneObject* t = tool("mouth", true);
    move(t, 0);
    ASSERT_TRUE(hvc->CanPlayAction);
    zone->getComponent<EasyControlActionTrigger>()->setEnabled(false);
    // No frame runs in between: switching the component off has to clear the flag itself, with the
    // tool still inside.
    EXPECT_FALSE(hvc->CanPlayAction);
}

}  // namespace

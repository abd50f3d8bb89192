// The shipped machines put their tools to work: the excavator's bucket is a bucket the piles and
// targets know and its probe sees past its own box; the bulldozer's lowered blade dents a mud floor.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "machinery/floor_clear.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/ui_input_controls.hpp"
#include "machinery/vehicle_action.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

void slab(work_test::WorkWorld& s, const char* tag) {
    engine::SceneObject* g = s.rt().createObject("Slab");
    g->setTag(tag);
    g->transform().setPosition({0, -0.5f, 0});
    g->addComponent<engine::BoxCollider>()->setSize({80, 1, 80});
}

// Works a handle with its button for the given number of frames, as the panel does.
void work(work_test::WorkWorld& s, HeavyVehicalControls* hvc, int handle, bool up, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (handle == 1) hvc->Handle1_Button(up);
        if (handle == 2) hvc->Handle2_Button(up);
        if (handle == 3) hvc->Handle3_Button(up);
        s.w.step();
    }
}

// Each bucket machine: the bucket is tagged for the piles and targets, tipped towards the ground its probe
// opens (it starts inside the bucket's own box, so it sees past it), curled up it closes.
TEST(MachineTemplates, BucketsOpenTowardsTheGroundAndCloseCurled) {
    struct Case {
        const char* machine;
        int raise;   // the boom handle lifted first (0: none)
        int bucket;  // the handle tipping the bucket
    };
    for (const Case& c : {Case{"vehicles/excavator", 1, 3}, Case{"vehicles/loader", 0, 2},
                          Case{"vehicles/big_truck", 0, 2}}) {
        SCOPED_TRACE(c.machine);
        work_test::WorkWorld s;
        slab(s, "ground");
        engine::SceneObject* machine = s.place(c.machine);
        ASSERT_TRUE(machine);
        auto* hvc = machine->getComponent<HeavyVehicalControls>();
        ASSERT_TRUE(hvc && hvc->VAction);
        EXPECT_TRUE(hvc->VAction->object().compareTag("mouth"));
        s.w.run(1);
        if (c.raise) work(s, hvc, c.raise, true, 60);  // clear of the ground
        work(s, hvc, c.bucket, false, 90);             // teeth down
        EXPECT_TRUE(hvc->VAction->MouthOpen);
        work(s, hvc, c.bucket, true, 200);  // curled shut
        EXPECT_FALSE(hvc->VAction->MouthOpen);
    }
}

// The loader's body collider ends where its frame does: an invisible bumper ahead of it would stop the
// machine short of a hopper lip, its raised bucket outside the hopper.
TEST(MachineTemplates, NothingSolidStandsAheadOfTheLoadersFrame) {
    for (const char* machine : {"vehicles/loader", "vehicles/big_truck"}) {
        SCOPED_TRACE(machine);
        work_test::WorkWorld s;
        slab(s, "ground");
        engine::SceneObject* loader = s.place(machine);
        ASSERT_TRUE(loader);
        s.w.run(1);
        auto* physics = s.rt().system<engine::PhysicsSystem>();
        ASSERT_TRUE(physics);
        // Level with the front frame, above the lowered bucket, from well ahead of the machine.
        Vec3 at = loader->transform().position();
        engine::RaycastHit hit;
        ASSERT_TRUE(physics->raycast(at + Vec3(0, 1.6f, 12), {0, 0, -1}, hit, 20));
        EXPECT_EQ(&hit.object(), loader);
        EXPECT_LE(hit.point.z - at.z, 2.35f);  // the front frame and fenders end at 2.3
        EXPECT_GE(hit.point.z - at.z, 2.0f);
    }
}

TEST(MachineTemplates, TheBulldozerBladeDentsMudOnlyWhenLowered) {
    for (bool lowered : {false, true}) {
        SCOPED_TRACE(lowered ? "lowered" : "raised");
        work_test::WorkWorld s;
        slab(s, "ground");
        // The floor stands a little proud of the ground, as in the levels, so the blade's probe meets it
        // first.
        engine::SceneObject* floor = s.place("work/mud_floor", {0, 0.02f, 0});
        ASSERT_TRUE(floor);
        auto* clear = floor->getComponent<FloorClear>();
        const float start = clear->TotalClearValue;
        engine::SceneObject* dozer = s.place("vehicles/bulldozer", {0, 0, -2});
        ASSERT_TRUE(dozer);
        auto* hvc = dozer->getComponent<HeavyVehicalControls>();
        ASSERT_TRUE(hvc);
        if (lowered) work(s, hvc, 1, false, 60);
        s.w.run(0.5);
        EXPECT_EQ(clear->TotalClearValue < start, lowered);
    }
}

// The level's controller is the driving panel; the floor's pushes still fill the arm panel's bar.
TEST(MachineTemplates, AFloorFillsTheBarOfTheArmPanelBesideTheDrivingControls) {
    work_test::WorkWorld s;
    s.refs->_UIController = s.rt().createObject("DrivingControls");
    engine::SceneObject* hud = s.place("ui/machine_controls");
    ASSERT_TRUE(hud);
    engine::SceneObject* floor = s.place("work/mud_floor", {0, 0, 30});
    auto* clear = floor->getComponent<FloorClear>();
    s.w.step();
    s.w.logs().clear();
    clear->DescreaseFloorValue();
    EXPECT_TRUE(hud->findChild("TaskBar")->activeSelf());
    EXPECT_FALSE(s.logged("no UIInputControls"));
}

}  // namespace

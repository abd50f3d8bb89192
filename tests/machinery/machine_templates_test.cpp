// The shipped machines put their tools to work: the excavator's bucket is a bucket the piles and
// targets know and its probe sees past its own box; the bulldozer's lowered blade dents a mud floor.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "machinery/construction_loading_item.hpp"
#include "machinery/construction_unloading_item.hpp"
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

// The forklift takes a pallet only where its forks are: raised forks pass over a pallet on the floor
// (which still touches the mast and the chassis), and forks lifted to a rack's shelf take the pallet there.
TEST(MachineTemplates, TheForksTakeOnlyThePalletTheyReach) {
    struct Case {
        const char* what;
        int liftFrames;  // Handle1 held up before the pallet arrives
        float palletHeight;
        bool taken;
    };
    const Case cases[] = {
        {"forks down, pallet on the floor", 0, 0.0f, true},
        {"forks raised, pallet on the floor", 180, 0.0f, false},
        {"forks at the shelf, pallet on the shelf", 285, 2.3f, true},
        {"forks down, pallet on the shelf", 0, 2.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work_test::WorkWorld s;
        slab(s, "ground");
        engine::SceneObject* lift = s.place("vehicles/forklift");
        ASSERT_TRUE(lift);
        auto* hvc = lift->getComponent<HeavyVehicalControls>();
        ASSERT_TRUE(hvc && hvc->VAction);
        s.w.run(1);
        work(s, hvc, 1, true, c.liftFrames);
        // A pallet as the levels build it: a kinematic body with a trigger round the load, on solid boards.
        engine::SceneObject* pallet = s.rt().createObject("Pallet");
        pallet->setTag("pickupitem");
        pallet->transform().setPosition({0, c.palletHeight, 30});
        auto* body = pallet->addComponent<engine::RigidBody>();
        body->setKinematic(true);
        body->setUseGravity(false);
        auto* box = pallet->addComponent<engine::BoxCollider>();
        box->setSize({1.3f, 1.1f, 1.4f});
        box->setCenter({0, 0.55f, 0});
        box->setTrigger(true);
        auto* item = pallet->addComponent<ConstructionLoadingItem>();
        engine::SceneObject* boards = s.place("site/pallet", {0, c.palletHeight, 30});
        ASSERT_TRUE(boards);
        boards->transform().setParent(&pallet->transform());
        item->box = boards;
        s.w.frames(2);
        // Close enough to the machine that the load also meets the mast and the front of the chassis.
        const engine::Vec3 front = lift->transform().position() + lift->transform().forward() * 1.6f;
        pallet->transform().setPosition({front.x, c.palletHeight, front.z});
        s.w.frames(3);
        EXPECT_EQ(item->isLoaded, c.taken);
        EXPECT_EQ(hvc->VAction->isLoaded, c.taken);
    }
}

// A cargo item as the crane level lays it out: a kinematic body with a trigger round a bundle hanging
// below its lift point.
ConstructionLoadingItem* bundle(work_test::WorkWorld& s, engine::Vec3 at) {
    engine::SceneObject* o = s.rt().createObject("Bundle");
    o->setTag("pickupitem");
    o->transform().setPosition(at);
    auto* body = o->addComponent<engine::RigidBody>();
    body->setKinematic(true);
    body->setUseGravity(false);
    auto* box = o->addComponent<engine::BoxCollider>();
    box->setSize({0.8f, 1.3f, 3.0f});
    box->setCenter({0, -0.45f, 0});
    box->setTrigger(true);
    return o->addComponent<ConstructionLoadingItem>();
}

// The crane's hook is the tool cargo knows: lowered onto a bundle it takes it, and slewed with the load
// into a target on the left it sets the bundle down there for one task.
TEST(MachineTemplates, TheCraneHookLiftsABundleAndSetsItDownInATarget) {
    work_test::WorkWorld s(1);
    slab(s, "ground");
    engine::SceneObject* crane = s.place("vehicles/crane");
    ASSERT_TRUE(crane);
    auto* hvc = crane->getComponent<HeavyVehicalControls>();
    ASSERT_TRUE(hvc && hvc->VAction && hvc->UperBody);
    EXPECT_TRUE(hvc->VAction->object().compareTag("action"));
    s.w.run(1);
    const engine::Vec3 hook = hvc->VAction->transform().position();
    const engine::Vec3 pivot = hvc->UperBody->transform().position();
    ConstructionLoadingItem* item = bundle(s, {hook.x, 1.2f, hook.z});
    // The target a quarter turn to the left, at the hook's reach.
    const engine::Vec3 reach = hook - pivot;
    engine::SceneObject* bay = s.rt().createObject("Bay");
    bay->transform().setPosition({pivot.x - reach.z, 2.4f, pivot.z + reach.x});
    auto* bayBox = bay->addComponent<engine::BoxCollider>();
    bayBox->setSize({3.2f, 2.5f, 1.3f});
    bayBox->setTrigger(true);
    auto* target = bay->addComponent<ConstructionUnloadingItem>();
    target->ParentPoint = s.rt().createObject("Spot", &bay->transform());
    s.w.step();
    ASSERT_FALSE(item->isLoaded);  // hanging high, the hook clears the bundle

    int frames = 0;
    for (; frames < 600 && !item->isLoaded; ++frames) work(s, hvc, 3, true, 1);
    ASSERT_TRUE(item->isLoaded);
    EXPECT_TRUE(hvc->VAction->isLoaded);
    EXPECT_EQ(item->transform().parent(), &hvc->VAction->LoadingPosition->transform());
    work(s, hvc, 3, false, frames + 20);  // hoisted back up
    hvc->motion = 1;                      // slewing left
    for (int i = 0; i < 600 && s.tasksLeft() > 0; ++i) s.w.step();
    hvc->motion = 0;
    EXPECT_EQ(s.tasksLeft(), 0);
    EXPECT_TRUE(item->TaskDone);
    EXPECT_FALSE(hvc->VAction->isLoaded);
    EXPECT_EQ(item->transform().parent(), &target->ParentPoint->transform());
}

}  // namespace

namespace {

// Controls that bind by function (a pad's sticks) find every handle a machine's panel shows by its role.
TEST(MachineTemplates, EveryHandleThePanelShowsHasARole) {
    for (const char* path :
         {"vehicles/excavator", "vehicles/loader", "vehicles/forklift", "vehicles/bulldozer",
          "vehicles/crane", "vehicles/dump_truck", "vehicles/mixer_truck_pour"}) {
        SCOPED_TRACE(path);
        work_test::WorkWorld s;
        engine::SceneObject* machine = s.place(path);
        ASSERT_TRUE(machine);
        auto* hvc = machine->getComponent<HeavyVehicalControls>();
        ASSERT_TRUE(hvc);
        const int shown = std::min(hvc->vehicalNumberOfHandels, 3);
        ASSERT_GE(static_cast<int>(hvc->HandleRoles.size()), shown);
        for (int h = 1; h <= shown; ++h) {
            const std::string& role = hvc->HandleRoles[static_cast<size_t>(h - 1)];
            EXPECT_FALSE(role.empty()) << "handle " << h;
            EXPECT_EQ(hvc->handleForRole(role), h) << role << " names two handles";
        }
        // A machine with a turning upper body swings it by role.
        EXPECT_EQ(hvc->handleForRole("swing") == 4, static_cast<bool>(hvc->UperBody));
    }
}

}  // namespace

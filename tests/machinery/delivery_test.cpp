// Deliveries: cargo lifted by a tool and set down in a target, a bucket arming its pour at a target
// that shows its fill, and a dump truck dropping one pile per load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "machinery/construction_loading_item.hpp"
#include "machinery/construction_unloading_item.hpp"
#include "machinery/dump_truck.hpp"
#include "tests/machinery/machine_fixture.hpp"

namespace {

using machine_test::MachineWorld;
using machine_test::SceneObject;
using machine_test::Vec3;

engine::BoxCollider* boxOn(SceneObject* o, Vec3 size, bool trigger) {
    auto* c = o->addComponent<engine::BoxCollider>();
    c->setSize(size);
    c->setTrigger(trigger);
    return c;
}

SceneObject* placed(MachineWorld& m, const std::string& name, Vec3 at, const char* tag = "Untagged") {
    SceneObject* o = m.rt().createObject(name);
    o->transform().setPosition(at);
    o->setTag(tag);
    return o;
}

// Kinematic and without gravity, an object stays where a test puts it and moves when its transform
// is set, while its body still takes part in contacts.
void kinematic(SceneObject* o) {
    auto* b = o->addComponent<engine::RigidBody>();
    b->setKinematic(true);
    b->setUseGravity(false);
}

// The handles a test needs to a target: the object that DropAt and point refer to, the item that
// takes deliveries, and the animation of its heap.
struct Target {
    SceneObject* object;
    ConstructionUnloadingItem* item;
    engine::AnimationController* heap;
};

// A 4 x 4 x 4 target volume whose heap fills through "Fill.DumpTruckFill".
Target target(MachineWorld& m, const std::string& name, Vec3 at) {
    SceneObject* o = placed(m, name, at);
    boxOn(o, {4, 4, 4}, true);
    auto* item = o->addComponent<ConstructionUnloadingItem>();
    // Delivered cargo is hung under this child, so a test can tell a delivery by the cargo's new
    // parent.
    item->ParentPoint = m.rt().createObject(name + "Point", &o->transform());
    SceneObject* heap = m.rt().createObject(name + "Heap", &o->transform());
    // Hidden at first, so an active heap shows that an entering bucket revealed it.
    heap->setActive(false);
    auto* anim = heap->addComponent<engine::AnimationController>();
    engine::AnimState fill;
    fill.name = "DumpTruckFill";
    // With no speed the state does not run on by itself. The time read from layer 0 is therefore
    // the fill share that was set, and it can be compared exactly.
    fill.speed = 0;
    engine::AnimLayer layer;
    layer.name = "Fill";
    layer.states = {fill};
    anim->layers = {layer};
    item->LoadedMaterial = heap;
    return {o, item, anim};
}

// The machine's tool as a forklift's: tagged "action", a kinematic body and a solid box, forks ahead.
struct Cargo : ::testing::Test {
    MachineWorld m;
    SceneObject* tool = m.bucketObject;
    SceneObject* forks = nullptr;
    void SetUp() override {
        tool->setTag("action");
        // Cut loose from the machine, the tool can be placed and turned without the rest
        // following.
        tool->transform().setParent(nullptr);
        kinematic(tool);
        boxOn(tool, {1, 1, 1}, false);
        forks = m.rt().createObject("Forks", &tool->transform());
        // The forks sit one unit ahead of the tool. To deliver at a bay centred on (20, 0, 0) the
        // tests put the tool at (20, 0, -1), which brings the forks to the centre.
        forks->transform().setLocalPosition({0, 0, 1});
        m.bucket->LoadingPosition = forks;
        // The slab's top is at y -2.5, so a tool at y 0 does not touch it, yet the probe finds it
        // as soon as the tool faces down.
        SceneObject* slab = placed(m, "Slab", {0, -3, 0}, "ground");
        boxOn(slab, {200, 1, 200}, false);
        raise();
        // A parking place clear of the crates and targets the tests set up, used again whenever
        // the tool has to leave one of them.
        moveTool({0, 0, -30});
    }
    void raise() { tool->transform().setEulerAngles({0, 0, 0}); }
    void lower() { tool->transform().setEulerAngles({90, 0, 0}); }
    // Frames follow the move so that the contacts at the new place have been handled by the time a
    // test checks the result.
    void moveTool(Vec3 at) {
        tool->transform().setPosition(at);
        m.steps(2);
    }
    // A crate is a tagged trigger of 1 unit around a smaller solid box of 0.8. The tool meets the
    // trigger first, and the solid box is a separate child that can be switched off while the
    // crate is carried.
    ConstructionLoadingItem* crate(const std::string& name, Vec3 at) {
        SceneObject* o = placed(m, name, at, "pickupitem");
        kinematic(o);
        boxOn(o, {1, 1, 1}, true);
        auto* item = o->addComponent<ConstructionLoadingItem>();
        SceneObject* solid = m.rt().createObject(name + "Solid", &o->transform());
        boxOn(solid, {0.8f, 0.8f, 0.8f}, false);
        item->box = solid;
        item->highlightCube = m.rt().createObject(name + "Highlight", &o->transform());
        // Off by hand, so that finding it on after the first frame proves the item's start did it.
        item->highlightCube->setActive(false);
        return item;
    }
    bool solidOn(ConstructionLoadingItem* item) {
        return item->box->getComponent<engine::BoxCollider>()->enabled();
    }
};

TEST_F(Cargo, StartHighlightsTheItemAndLogs) {
    auto* item = crate("Crate", {0, 0, 10});
    m.steps(1);
    EXPECT_TRUE(item->highlightCube->activeSelf());
    EXPECT_TRUE(m.w.logs().contains("Start called"));
}

TEST_F(Cargo, PickUpRefusedWithTheMouthOpenTakenRaised) {
    auto* item = crate("Crate", {0, 0, 10});
    lower();
    m.steps(1);  // the probe sees the ground before the tool reaches the item
    ASSERT_TRUE(m.bucket->MouthOpen);
    moveTool({0, 0, 10});
    ASSERT_TRUE(m.bucket->MouthOpen);
    EXPECT_FALSE(item->isLoaded);
    EXPECT_FALSE(m.bucket->isLoaded);
    // Backing away before raising makes the second approach a new entry into the crate's trigger,
    // with the mouth already closed this time.
    moveTool({0, 0, -30});
    raise();
    m.steps(1);
    moveTool({0, 0, 10});
    ASSERT_FALSE(m.bucket->MouthOpen);
    EXPECT_TRUE(item->isLoaded);
    EXPECT_TRUE(m.bucket->isLoaded);
    EXPECT_FALSE(item->highlightCube->activeSelf());
    EXPECT_FALSE(solidOn(item));
    // Three links are set and they differ: the crate hangs under the forks, remembers the forks as
    // its joint, and names the tool, not the forks, as its carrier.
    EXPECT_EQ(item->transform().parent(), &forks->transform());
    EXPECT_EQ(item->ParentJoint.get(), forks);
    EXPECT_EQ(item->carrier(), tool);
}

TEST_F(Cargo, ABucketNeverPicksUpCargo) {
    // The tag is the only thing changed from the pickup that works, so a tool not tagged "action"
    // is refused even when raised and empty.
    tool->setTag("mouth");
    auto* item = crate("Crate", {0, 0, 10});
    moveTool({0, 0, 10});
    EXPECT_FALSE(item->isLoaded);
    EXPECT_FALSE(m.bucket->isLoaded);
}

// One bay takes one item. The test delivers the first, passes through with a free tool, then
// brings a second item to the bay that is already taken.
TEST_F(Cargo, DeliveryCountsOneTaskReleasesTheToolAndASecondItemIsIgnored) {
    Target bay = target(m, "Bay", {20, 0, 0});
    auto* first = crate("First", {0, 0, 10});
    auto* second = crate("Second", {0, 0, 20});
    moveTool({0, 0, 10});
    ASSERT_TRUE(first->isLoaded);
    moveTool({20, 0, -1});
    EXPECT_TRUE(bay.item->unloaded);
    EXPECT_TRUE(first->TaskDone);
    EXPECT_FALSE(first->isLoaded);
    // The delivery has to free the tool as well as the item; otherwise the tool could not take the
    // second crate further down.
    EXPECT_FALSE(m.bucket->isLoaded);
    EXPECT_EQ(first->transform().parent(), &bay.item->ParentPoint->transform());
    EXPECT_EQ(m.tasksDone(), 1);
    // A delivered item is never picked up again, even by a free tool passing through.
    moveTool({0, 0, -30});
    moveTool({20, 0, 0});
    EXPECT_EQ(first->transform().parent(), &bay.item->ParentPoint->transform());
    EXPECT_FALSE(m.bucket->isLoaded);

    moveTool({0, 0, -30});
    moveTool({0, 0, 20});
    ASSERT_TRUE(second->isLoaded);
    moveTool({20, 0, -1});
    // The bay is already marked unloaded, so the second crate stays on the forks, the tool stays
    // loaded and the count stays at one.
    EXPECT_TRUE(second->isLoaded);
    EXPECT_FALSE(second->TaskDone);
    EXPECT_TRUE(m.bucket->isLoaded);
    EXPECT_EQ(second->transform().parent(), &forks->transform());
    EXPECT_EQ(m.tasksDone(), 1);
}

TEST_F(Cargo, AnItemThatArrivesUncarriedCountsOnceAndReleasesNothing) {
    Target bay = target(m, "Bay", {20, 0, 0});
    auto* carried = crate("Carried", {0, 0, 10});
    moveTool({0, 0, 10});
    ASSERT_TRUE(m.bucket->isLoaded);
    // A second item with two colliders slid into the target: both enter in the same step.
    auto* loose = crate("Loose", {40, 0, 0});
    // The lid carries the item's tag on a collider of its own. It spans y 0.5 to 0.7, resting on
    // top of the crate, so both fit inside the bay and can enter together.
    SceneObject* lid = m.rt().createObject("LooseLid", &loose->transform());
    lid->setTag("pickupitem");
    lid->transform().setLocalPosition({0, 0.6f, 0});
    boxOn(lid, {1, 0.2f, 1}, true);
    // Frames run with the crate at x 40, well outside the bay's span of 18 to 22, so the move that
    // follows is a true entry.
    m.steps(2);
    loose->transform().setPosition({20, 0, 0});
    m.steps(2);
    EXPECT_TRUE(loose->TaskDone);
    EXPECT_TRUE(bay.item->unloaded);
    // Two tagged colliders came in, but they belong to one item, so one task is counted.
    EXPECT_EQ(m.tasksDone(), 1);
    EXPECT_TRUE(m.bucket->isLoaded);  // the tool carrying something else keeps it
    EXPECT_TRUE(carried->isLoaded);
}

// A bucket entering a target arms its pour and shows the heap at the share of the task done.
TEST(BucketTarget, EntryArmsThePourAndFillsTheHeapToTheTaskShare) {
    MachineWorld m(4);
    // TaskAmount counts the tasks left, not those done: with a total of 4 and 1 left, the share is
    // (4 - 1) / 4 = 0.75.
    m.refs->currentLevel.TaskAmount = 1;  // 3 of 4 done
    Target bay = target(m, "Bay", {0, 0, 0});
    SceneObject* bucket = m.bucketObject;
    bucket->transform().setParent(nullptr);
    kinematic(bucket);
    boxOn(bucket, {1, 1, 1}, false);
    // Starts outside the 4-unit volume, so the heap can be seen hidden before the bucket enters.
    bucket->transform().setPosition({0, 0, -20});
    m.steps(2);
    EXPECT_FALSE(bay.heap->object().activeSelf());
    bucket->transform().setPosition({0, 0, 0});
    m.steps(2);
    EXPECT_TRUE(m.hvc->canUnload());
    EXPECT_EQ(m.bucket->DropAt.get(), bay.object);
    EXPECT_TRUE(bay.heap->object().activeSelf());
    EXPECT_NEAR(bay.heap->normalisedTime(0), 0.75f, 1e-5f);
    EXPECT_TRUE(m.w.logs().contains("Fill value 0.75"));
    // The pour counts, then the heap shows the new share.
    m.bucket->loaded(0);
    m.bucket->Unload();
    // Long enough for the pour's one-second delay. The last task then goes from 1 left to 0, which
    // lifts the share from 0.75 to 1 while the bucket is still in the target.
    m.w.run(1.1);
    EXPECT_EQ(m.tasksDone(), 4);
    EXPECT_NEAR(bay.heap->normalisedTime(0), 1.0f, 1e-5f);
    bucket->transform().setPosition({0, 0, -20});
    m.steps(2);
    // Leaving takes back both things that entry gave: the permission to pour and the drop target.
    EXPECT_FALSE(m.hvc->canUnload());
    EXPECT_EQ(m.bucket->DropAt.get(), nullptr);
}

TEST(BucketTarget, TaskShareNeverDividesByZero) {
    struct Case {
        int total, left;
        float share;
    };
    // The second number is what is left, so 4 and 1 give 0.75. A total of zero has to give 0
    // whatever is left, where a plain division would yield a value that is not finite.
    const Case cases[] = {{4, 4, 0}, {4, 1, 0.75f}, {4, 0, 1}, {0, 0, 0}, {0, 3, 0}};
    for (const Case& c : cases) {
        Levels level;
        level.TotalTask = c.total;
        level.TaskAmount = c.left;
        float share = taskFraction(level);
        EXPECT_TRUE(std::isfinite(share));
        EXPECT_FLOAT_EQ(share, c.share) << c.total << " " << c.left;
    }
}

// The truck has handle controls of its own, apart from those of the machine in the world, and its
// single handle is the bed. It carries two loads and drops a pile half a second after the bed goes
// up.
struct Truck : ::testing::Test {
    MachineWorld m{5};
    SceneObject* truck = nullptr;
    HeavyVehicalControls* bed = nullptr;
    DumpTruck* dump = nullptr;
    SceneObject* effect = nullptr;
    Target area{};
    void SetUp() override {
        area = target(m, "Area", {0, 0, 0});
        // The truck stands at the world origin, inside the area.
        truck = placed(m, "Truck", {0, 0, 0}, "MUD");
        kinematic(truck);
        boxOn(truck, {1, 1, 1}, false);
        auto* anim = truck->addComponent<engine::AnimationController>();
        m.rt().createObject("Arm1", &truck->transform());
        anim->layers = {machine_test::handleLayer(1)};
        bed = truck->addComponent<HeavyVehicalControls>();
        bed->Anim = anim;
        bed->vehicalNumberOfHandels = 1;
        dump = truck->addComponent<DumpTruck>();
        dump->HVC = bed;
        dump->Amount = 2;
        dump->delay = 0.5f;
        // Piles are made from this prefab, and piles() finds them by the tag "walls".
        dump->Prefab.path = "test/wall";
        effect = m.rt().createObject("Pour");
        effect->setActive(false);
        dump->ParticalSystem = effect;
        m.steps(2);
    }
    int piles() {
        std::vector<SceneObject*> out;
        m.rt().findAllWithTag("walls", out);
        return static_cast<int>(out.size());
    }
};

TEST_F(Truck, EnteringAnAreaPointsTheTruckAtItAndLeavingDropsThePermission) {
    EXPECT_TRUE(bed->CanPlayAction);
    EXPECT_EQ(dump->point.get(), area.object);
    truck->transform().setPosition({0, 0, 30});
    m.steps(2);
    EXPECT_FALSE(bed->CanPlayAction);
    // Leaving withdraws the permission but not the area: point keeps the last one entered.
    EXPECT_EQ(dump->point.get(), area.object);
}

TEST_F(Truck, TwoLoadsDropTwiceCountTwoTasksAndNeverAThird) {
    // Time runs from here. The load is taken off and the effect shown within 0.1 s, the pile is
    // there by 0.6 s, and the task is counted between 2.4 s and 2.7 s.
    bed->Handle1Range = 0.9f;
    m.w.run(0.1);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_TRUE(dump->running());
    EXPECT_FLOAT_EQ(dump->Amount, 1);
    m.w.run(0.5);
    EXPECT_EQ(piles(), 1);
    m.w.run(1.8);
    EXPECT_EQ(m.tasksDone(), 0);
    m.w.run(0.3);
    EXPECT_EQ(m.tasksDone(), 1);
    // Standing where it dropped, the raised bed does nothing more.
    m.w.run(3);
    EXPECT_EQ(piles(), 1);
    EXPECT_FLOAT_EQ(dump->Amount, 1);
    // This is outside the area, whose box ends at x 2, but point still names it. Having moved away
    // from the first pile, the truck may drop its second load.
    truck->transform().setPosition({9, 0, 0});
    m.w.run(3);
    EXPECT_EQ(piles(), 2);
    EXPECT_EQ(m.tasksDone(), 2);
    EXPECT_FLOAT_EQ(dump->Amount, 0);
    // Moved on again with the bed still raised, so the empty Amount is what holds back a third
    // pile.
    truck->transform().setPosition({20, 0, 0});
    m.w.run(4);
    EXPECT_EQ(piles(), 2);
    EXPECT_EQ(m.tasksDone(), 2);
}

TEST_F(Truck, ALoweredBedOrNoAreaDropsNothing) {
    bed->Handle1Range = 0.8f;  // not above 0.8
    m.w.run(3);
    EXPECT_EQ(piles(), 0);
    EXPECT_FALSE(effect->activeSelf());
    // The other half of the test: the bed is now fully up, and the missing area alone must stop
    // the drop and leave both loads in place.
    dump->point.reset();
    bed->Handle1Range = 1;
    m.w.run(3);
    EXPECT_EQ(piles(), 0);
    EXPECT_FLOAT_EQ(dump->Amount, 2);
}

}  // namespace

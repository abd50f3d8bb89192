// The bucket: the ground probe, taking a load, the pour counting one task a second later, and the
// effects' shared hide timer.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "machinery/dirt_or_mud_pickup.hpp"
#include "machinery/impact_deformable.hpp"
#include "tests/machinery/machine_fixture.hpp"

namespace {

using machine_test::MachineWorld;
using machine_test::SceneObject;
using machine_test::Vec3;

// Returns the collider, not the object; a test that needs to add components or change the tag
// later goes through object().
engine::BoxCollider* block(MachineWorld& m, const char* name, const char* tag, Vec3 at, Vec3 size) {
    SceneObject* o = m.rt().createObject(name);
    o->setTag(tag);
    o->transform().setPosition(at);
    auto* box = o->addComponent<engine::BoxCollider>();
    box->setSize(size);
    return box;
}

// The bucket 2 units above a slab, its forward axis pointing down.
void faceDown(MachineWorld& m) {
    m.bucketObject->transform().setPosition({0, 2, 0});
    m.bucketObject->transform().setEulerAngles({90, 0, 0});
}

TEST(BucketProbe, OpenOnlyWhenFacingMudOrGroundWithinReach) {
    struct Case {
        const char* tag;
        float reach;
        bool open;
    };
    // The slab is 1 thick and centred at y -0.5, so its top is at y 0, 2 units below the bucket. A
    // reach of 5 covers that and a reach of 1 does not, which leaves the tag to decide the other
    // rows.
    const Case cases[] = {{"ground", 5, true},
                          {"mud", 5, true},
                          {"Untagged", 5, false},
                          {"truck", 5, false},
                          {"ground", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tag << " reach " << c.reach);
        // A fresh world for the case keeps the slab and probe result of the row before out of it.
        MachineWorld m;
        block(m, "Slab", c.tag, {0, -0.5f, 0}, {20, 1, 20});
        faceDown(m);
        m.bucket->MouthOpenDistanceCheck = c.reach;
        m.steps(2);
        EXPECT_EQ(m.bucket->MouthOpen, c.open);
    }
    // Curling the bucket up closes it on the next frame: the probe has no memory.
    MachineWorld m;
    block(m, "Slab", "ground", {0, -0.5f, 0}, {20, 1, 20});
    faceDown(m);
    m.steps(2);
    ASSERT_TRUE(m.bucket->MouthOpen);
    m.bucketObject->transform().setEulerAngles({-90, 0, 0});
    m.steps(1);
    EXPECT_FALSE(m.bucket->MouthOpen);
}

// The three lists run in parallel and are indexed by material number: pour[2], fill[2] and
// piles[2] belong to material 2. With three entries the valid materials are 0 to 2.
struct Loads : ::testing::Test {
    MachineWorld m;
    std::vector<SceneObject*> pour, fill, piles;
    SceneObject* dummy = nullptr;
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            pour.push_back(m.rt().createObject("Pour" + std::to_string(i)));
            fill.push_back(m.rt().createObject("Fill" + std::to_string(i)));
            piles.push_back(m.rt().createObject("Pile" + std::to_string(i)));
            // Both effects start hidden, so finding one active later means the bucket switched it
            // on.
            pour.back()->setActive(false);
            fill.back()->setActive(false);
            m.bucket->ParticalsPrefab.push_back(pour.back());
            m.bucket->Particalsin.push_back(fill.back());
            m.bucket->DropPiles.push_back(piles.back());
        }
        dummy = m.rt().createObject("Dummydirt", &m.bucketObject->transform());
        dummy->setActive(false);
        m.bucket->Dummydirt = dummy;
        m.steps(1);
    }
};

TEST_F(Loads, LoadedShowsTheLoadAndTheFillEffectForTwoSeconds) {
    // Set by hand so the test can see that taking a load clears it.
    m.bucket->onDirt = true;
    m.bucket->loaded(2);
    EXPECT_TRUE(m.bucket->isLoaded);
    EXPECT_FALSE(m.bucket->onDirt);
    EXPECT_EQ(m.bucket->dirtNumber(), 2);
    EXPECT_EQ(m.bucket->CurrentDirt.DirtAmount, 1);
    // The load remembers its pour effect at once, but that effect stays hidden until the bucket is
    // emptied; the fill effect is the one shown now.
    EXPECT_EQ(m.bucket->CurrentDirt.LoadedDirt.get(), pour[2]);
    EXPECT_TRUE(dummy->activeSelf());
    EXPECT_TRUE(fill[2]->activeSelf());
    EXPECT_FALSE(pour[2]->activeSelf());
    // The checks at 1.9 s and 2.1 s sit on either side of the two-second hide.
    m.w.run(1.9);
    EXPECT_TRUE(fill[2]->activeSelf());
    m.w.run(0.2);
    EXPECT_FALSE(fill[2]->activeSelf());
}

TEST_F(Loads, AMaterialOutsideTheListsLogsAndChangesNothing) {
    // One below the range, one just past the end of the three entries, and one far beyond. The log
    // is cleared for each value, so exactly one error is expected per call.
    for (int bad : {-1, 3, 40}) {
        SCOPED_TRACE(bad);
        m.w.logs().clear();
        m.bucket->loaded(bad);
        EXPECT_FALSE(m.bucket->isLoaded);
        EXPECT_FALSE(dummy->activeSelf());
        EXPECT_TRUE(m.w.logs().contains("Bucket"));
        EXPECT_EQ(m.errors(), 1);
    }
}

// DropAt is left unset here, and that alone makes Unload refuse. The 1.5 s wait goes past the
// one-second delay of a pour's task, so a count started by mistake would show up.
TEST_F(Loads, UnloadWithoutADropTargetKeepsTheLoad) {
    m.bucket->loaded(0);
    m.bucket->Unload();
    EXPECT_TRUE(m.bucket->isLoaded);
    m.w.run(1.5);
    EXPECT_EQ(m.tasksDone(), 0);
}

TEST_F(Loads, APourCountsOneTaskOneSecondLaterAndMovesTheDropMarker) {
    SceneObject* target = m.rt().createObject("Target");
    SceneObject* marker = m.rt().createObject("Marker");
    // The marker's own height differs from the bucket's on purpose: after the pour it takes x 3
    // and z -4 from the bucket but keeps its y of 0.25 instead of rising to 2.
    marker->transform().setPosition({0, 0.25f, 0});
    m.bucket->DropPoint = marker;
    m.bucketObject->transform().setPosition({3, 2, -4});
    m.bucket->loaded(1);
    m.bucket->DropAt = target;
    m.bucket->Unload();
    EXPECT_FALSE(m.bucket->isLoaded);
    EXPECT_EQ(m.bucket->CurrentDirt.DirtAmount, 0);
    EXPECT_TRUE(pour[1]->activeSelf());
    Vec3 at = marker->transform().position();
    EXPECT_NEAR(at.x, 3, 1e-4f);
    EXPECT_NEAR(at.y, 0.25f, 1e-4f);
    EXPECT_NEAR(at.z, -4, 1e-4f);
    // The load is marked as gone at once, but its visible dirt stays until the task is counted.
    // The checks at 0.95 s and 1.05 s bracket that moment.
    m.w.run(0.95);
    EXPECT_EQ(m.tasksDone(), 0);
    EXPECT_TRUE(dummy->activeSelf());
    m.w.run(0.1);
    EXPECT_EQ(m.tasksDone(), 1);
    EXPECT_FALSE(dummy->activeSelf());
    m.w.run(3);
    EXPECT_EQ(m.tasksDone(), 1);
}

// The first pour starts at 0 s and its hide falls due at 2 s. The second starts at 1.5 s, so that
// same hide cuts its effect off after about half a second instead of two.
TEST_F(Loads, TheFirstPoursTimerHidesTheSecondPoursEffect) {
    SceneObject* target = m.rt().createObject("Target");
    m.bucket->DropAt = target;
    m.bucket->loaded(0);
    m.bucket->Unload();
    m.w.run(1.5);
    m.bucket->loaded(1);
    m.bucket->Unload();
    EXPECT_TRUE(pour[1]->activeSelf());
    m.w.run(0.6);  // 2.1 s after the first pour's effect
    EXPECT_FALSE(pour[1]->activeSelf());
    // The clock now reads 3.1 s. The pours count at 1 s and 2.5 s, so the shared hide timer has
    // not cost either of them its task.
    m.w.run(1);
    EXPECT_EQ(m.tasksDone(), 2);
}

// The bucket has a load and a drop target throughout. Permission is missing first, then the
// facing, and the load goes once both are there.
TEST_F(Loads, MachineUnloadsOnlyWhenLoadedFacingTheGroundAndAllowed) {
    block(m, "Slab", "ground", {0, -0.5f, 0}, {20, 1, 20});
    faceDown(m);
    SceneObject* target = m.rt().createObject("Target");
    m.bucket->DropAt = target;
    m.bucket->loaded(0);
    m.steps(2);
    EXPECT_TRUE(m.bucket->isLoaded);  // not allowed yet
    // Permission is given once and holds while the bucket is curled up, so the final turn
    // downwards is enough to release the load.
    m.hvc->nowUnload(true);
    m.bucketObject->transform().setEulerAngles({-90, 0, 0});
    m.steps(2);
    EXPECT_TRUE(m.bucket->isLoaded);  // allowed but curled up
    faceDown(m);
    m.steps(2);
    EXPECT_FALSE(m.bucket->isLoaded);
}

// A scoop from a mud floor takes the floor's material, dents it where the probe hit, and gives one load
// per pour.
TEST_F(Loads, CollectMudTakesTheFloorsMaterialOncePerPour) {
    engine::BoxCollider* floor = block(m, "MudFloor", "mud", {0, -0.5f, 0}, {20, 1, 20});
    floor->object().addComponent<DirtOrMudPickup>()->DirtNumber = 2;
    floor->object().addComponent<ImpactDeformable>();
    faceDown(m);
    m.steps(2);
    ASSERT_TRUE(m.bucket->MouthOpen);
    // CollectMud is invoked by name with no delay, and a frame is run before its result is
    // checked.
    m.bucket->invoke("CollectMud", 0);
    m.steps(1);
    EXPECT_TRUE(m.bucket->isLoaded);
    EXPECT_EQ(m.bucket->dirtNumber(), 2);
    // This flag marks that the floor has given its load. It blocks further scoops until Unload
    // clears it, which is checked below.
    EXPECT_TRUE(m.bucket->groundmudload());
    EXPECT_TRUE(m.w.logs().contains("ImpactDeformable on MudFloor"));  // the dent reached the floor
    // A second scoop before pouring takes nothing more.
    m.bucket->loaded(0);
    // The load was just set to material 0 by hand. A scoop that got through would turn it back to
    // the floor's material 2, so a number still at 0 proves the refusal.
    m.bucket->invoke("CollectMud", 0);
    m.steps(1);
    EXPECT_EQ(m.bucket->dirtNumber(), 0);
    // After a pour the floor gives again.
    m.bucket->DropAt = m.rt().createObject("Target");
    // Unload needs the DropAt set just before; without it the load would stay and the floor would
    // not give again.
    m.bucket->Unload();
    EXPECT_FALSE(m.bucket->groundmudload());
    m.bucket->invoke("CollectMud", 0);
    m.steps(1);
    EXPECT_EQ(m.bucket->dirtNumber(), 2);
}

TEST_F(Loads, CollectMudFromGroundOrAFloorWithoutMaterialTakesNothing) {
    engine::BoxCollider* ground = block(m, "Yard", "ground", {0, -0.5f, 0}, {20, 1, 20});
    faceDown(m);
    m.steps(2);
    // The probe opens over ground as it does over mud, so the refusal that follows comes from the
    // tag check in the scoop and not from a closed mouth.
    ASSERT_TRUE(m.bucket->MouthOpen);
    m.bucket->invoke("CollectMud", 0);
    m.steps(1);
    EXPECT_FALSE(m.bucket->isLoaded);  // open ground is not mud
    // The same slab now passes as mud, which takes the scoop one check further, to the missing
    // DirtOrMudPickup that it reports by the floor's name.
    ground->object().setTag("mud");
    m.bucket->invoke("CollectMud", 0);
    m.steps(1);
    EXPECT_FALSE(m.bucket->isLoaded);
    EXPECT_TRUE(m.w.logs().contains("Yard has no DirtOrMudPickup"));
}

}  // namespace

// What the gameplay camera frames with the machine: the task piece its level points it at, chosen from the
// pieces still to do by whether the machine holds a load, nearest first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/work_target.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "machinery/construction_loading_item.hpp"
#include "machinery/construction_unloading_item.hpp"
#include "machinery/dirt_or_mud_pickup.hpp"
#include "machinery/task_triggers.hpp"
#include "tests/machinery/machine_fixture.hpp"

namespace {

using machine_test::MachineWorld;
using machine_test::SceneObject;
using machine_test::Vec3;

struct Site {
    MachineWorld m;
    SceneObject *nearPile, *farPile, *pallet, *bay, *gate, *beyond;
    DirtOrMudPickup* nearDirt = nullptr;
    ConstructionLoadingItem* palletItem = nullptr;
    ConstructionUnloadingItem* bayItem = nullptr;
    TaskCompleteTrigger* gateTrigger = nullptr;

    SceneObject* at(const std::string& name, Vec3 p) {
        SceneObject* o = m.rt().createObject(name);
        o->transform().setPosition(p);
        return o;
    }
    Site() {
        nearPile = at("NearPile", {0, 0, 6});
        nearDirt = nearPile->addComponent<DirtOrMudPickup>();
        farPile = at("FarPile", {0, 0, -12});
        farPile->addComponent<DirtOrMudPickup>();
        pallet = at("Pallet", {9, 0, 0});
        palletItem = pallet->addComponent<ConstructionLoadingItem>();
        bay = at("Bay", {-8, 0, 0});
        bayItem = bay->addComponent<ConstructionUnloadingItem>();
        gate = at("Gate", {0, 0, 3});
        gateTrigger = gate->addComponent<TaskCompleteTrigger>();
        // Past the reach of the framing: never the target.
        beyond = at("Beyond", {0, 0, 2 + work_framing::kTargetReach});
        beyond->addComponent<ConstructionUnloadingItem>();
        m.w.step();
    }
};

TEST(WorkTargets, AnEmptyToolTakesTheNearestLoadAndAFullOneDeliversIt) {
    Site s;
    work_framing::TargetFinder finder;
    engine::SceneObject& machine = *s.m.machine;
    // Empty: the nearer of the piles and the pallet, though the gate is nearer still.
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.nearPile);
    s.nearDirt->DirtPileFinished = true;  // dug out: the pallet is the nearest load left
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.pallet);
    // A full bucket goes to the bay, whatever loads are left.
    s.m.bucket->isLoaded = true;
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.bay);
    s.m.bucket->isLoaded = false;
    // A pallet on the forks counts as a load held too.
    s.palletItem->isLoaded = true;
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.bay);
    // With the bay filled, a load held goes on to the place still to reach.
    s.bayItem->unloaded = true;
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.gate);
}

TEST(WorkTargets, DonePiecesAndPiecesOutOfReachAreNeverTheTarget) {
    Site s;
    work_framing::TargetFinder finder;
    engine::SceneObject& machine = *s.m.machine;
    s.nearDirt->OnDrop();  // a dropped pile is no longer dug
    s.palletItem->TaskDone = true;
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.farPile);
    s.farPile->getComponent<DirtOrMudPickup>()->DirtPileFinished = true;
    // No load left to take: the nearer of the places to deliver to and to reach.
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.gate);
    // Counted as the machine drives through, the gate goes; so does the bay once it is filled.
    SceneObject* body = s.m.rt().createObject("Body", &machine.transform());
    auto* hull = body->addComponent<engine::BoxCollider>();
    s.gateTrigger->onTriggerEnter(*hull);
    EXPECT_EQ(finder.current(s.m.rt(), machine), s.bay);
    s.bayItem->unloaded = true;
    EXPECT_EQ(finder.current(s.m.rt(), machine), nullptr) << "only a piece out of reach is left";
}

TEST(WorkTargets, AMachineWithoutAToolTakesNoLoadFromAPile) {
    Site s;
    // A dump truck: no bucket and no forks.
    SceneObject* truck = s.m.rt().createObject("DumpTruck");
    truck->transform().setPosition({0, 0, 1});
    work_framing::TargetFinder finder;
    EXPECT_EQ(finder.current(s.m.rt(), *truck), s.gate);
    s.gate->setActive(false);
    EXPECT_EQ(finder.current(s.m.rt(), *truck), s.bay);
}

TEST(WorkTargets, TheLookPointIsTheMiddleOfWhatThePieceDrawsElseItsTrigger) {
    Site s;
    work_framing::TargetFinder finder;
    auto* box = s.bay->addComponent<engine::BoxCollider>();
    box->setSize({4, 2, 4});
    box->setCenter({0, 1, 0});
    box->setTrigger(true);
    const Vec3 p = finder.pointOf(*s.bay);
    EXPECT_NEAR(p.x, -8, 1e-4);
    EXPECT_NEAR(p.y, 1, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    SceneObject* marker = s.m.rt().createObject("Marker", &s.bay->transform());
    marker->transform().setLocalPosition({2, 0, 2});
    marker->addComponent<engine::MeshFilter>()->setSharedMesh(engine::primitives::box({1, 1, 1}));
    marker->addComponent<engine::MeshRenderer>();
    const Vec3 q = finder.pointOf(*s.bay);
    EXPECT_NEAR(q.x, -6, 1e-4);
    EXPECT_NEAR(q.z, 2, 1e-4);
}

}  // namespace

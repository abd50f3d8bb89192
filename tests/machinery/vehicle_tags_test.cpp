// Every machine answers to the same tags: triggers that wait for "Player" fire for the trucks as for the
// other machines, the task gates that look for the vehicle still count them, and a scene that places a
// truck itself still finds it as the driven machine.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "machinery/task_triggers.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

TEST(VehicleTags, EveryMachineSetsOffPlayerTriggersAndCountsAtTaskGates) {
    for (const char* machine : {"vehicles/dump_truck", "vehicles/dump_truck_l10", "vehicles/mixer_truck_pour",
                                "vehicles/mixer_truck_site", "vehicles/forklift"}) {
        SCOPED_TRACE(machine);
        work_test::WorkWorld ww(3);
        auto zone = [&](const char* name) {
            engine::SceneObject* o = ww.rt().createObject(name);
            auto* box = o->addComponent<engine::BoxCollider>();
            box->setSize({20, 8, 20});
            box->setTrigger(true);
            return o;
        };
        auto* reach = zone("Reach")->addComponent<ReachPoint>();
        zone("Gate")->addComponent<TaskCompleteTrigger>();
        engine::SceneObject* truck = ww.place(machine, {0, 1, 0});
        ASSERT_TRUE(truck);
        ww.w.run(0.1);
        EXPECT_TRUE(truck->compareTag("Player"));
        EXPECT_TRUE(reach->reached) << "a \"Player\" trigger fires for it";
        EXPECT_TRUE(ww.logged("Reach Task completed"));
        EXPECT_EQ(ww.tasksLeft(), 1) << "the reach point and the gate count once each";
        EXPECT_EQ(References::drivenVehicle(ww.rt()), truck) << "placed, not spawned, it is still found";
    }
}

}  // namespace

// The bulldozer blade: lowered over mud it dents the floor once per 2 units of travel and leaves at
// most one mound a second; raised, or over anything but mud, it does nothing.
#include <gtest/gtest.h>

#include "machinery/bulldozer_action.hpp"
#include "machinery/dirt_movement_on_bulldozer.hpp"
#include "machinery/floor_clear.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/impact_deformable.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

// The fixture loads the mud floor and hangs a bare blade under a dozer object. The tests move the
// blade itself through at() and leave the dozer where it is, so all travel comes from the
// positions they pass in.
struct Blade : ::testing::Test {
    work_test::WorkWorld s;
    engine::SceneObject* floor = nullptr;
    FloorClear* clear = nullptr;
    engine::SceneObject* blade = nullptr;
    BulldozerAction* action = nullptr;
    HeavyVehicalControls* hvc = nullptr;

    void SetUp() override {
        floor = s.place("work/mud_floor");
        ASSERT_TRUE(floor);
        clear = floor->getComponent<FloorClear>();
        engine::SceneObject* dozer = s.rt().createObject("Bulldozer");
        hvc = dozer->addComponent<HeavyVehicalControls>();
        blade = s.rt().createObject("Blade", &dozer->transform());
        action = blade->addComponent<BulldozerAction>();
        action->HVC = hvc;
        at(-4);
    }
    void at(float x, float y = 0.5f) { blade->transform().setPosition({x, y, 0}); }
    std::vector<DirtMovementOnBulldozer*> allMounds() {
        std::vector<DirtMovementOnBulldozer*> all;
        s.rt().findObjectsOfType(all);
        return all;
    }
    int mounds() { return static_cast<int>(allMounds().size()); }
    // Reads 6 on a floor that has not been touched and drops by one with a dent, so a test can
    // count dents from it.
    float pushesLeft() { return clear->TotalClearValue; }
};

TEST_F(Blade, StandingStillItDentsOnceThenOnlyAfterMovingMoreThanTwoUnits) {
    s.w.step();
    EXPECT_FLOAT_EQ(pushesLeft(), 5);
    EXPECT_EQ(mounds(), 1);
    s.w.frames(30);
    EXPECT_FLOAT_EQ(pushesLeft(), 5);
    at(-2.1f);  // 1.9 units on
    s.w.frames(5);
    EXPECT_FLOAT_EQ(pushesLeft(), 5);
    // Travel is measured from the last dent at x -4, not from the last frame. The step from -2.1
    // is a mere 0.2 units, but -4 to -1.9 is 2.1, which passes the limit of 2.
    at(-1.9f);  // 2.1 units from the last dent
    s.w.step();
    EXPECT_FLOAT_EQ(pushesLeft(), 4);
    EXPECT_EQ(mounds(), 1);  // a mound at most once a second
    // Waits out the one-second limit on mounds, so the next dent, 2.2 units on from -1.9, may
    // leave a second one.
    s.w.run(1.1);
    at(0.3f);
    s.w.step();
    EXPECT_FLOAT_EQ(pushesLeft(), 3);
    EXPECT_EQ(mounds(), 2);
}

TEST_F(Blade, TheMoundLandsUnderTheDentTurnedAcrossTheBlade) {
    s.w.step();
    std::vector<DirtMovementOnBulldozer*> all = allMounds();
    ASSERT_EQ(all.size(), 1u);
    engine::Transform& m = all[0]->transform();
    EXPECT_NEAR(m.position().x, -4.0f, 1e-3f);
    EXPECT_NEAR(m.position().y, -1.0f, 1e-3f);  // hit point minus one unit
    EXPECT_NEAR(m.eulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(Blade, RaisedOrOffTheMudItDoesNothing) {
    struct Case {
        const char* what;
        float handle;
        float x, y;
    };
    // A row spoils one condition: the handle, the place along x or the height. The floor is shared
    // by the rows and should still read 6 after the last one.
    const Case cases[] = {
        {"raised", 0.1f, -4, 0.5f},
        {"beyond the floor", 0.0f, 20, 0.5f},
        {"too high above it", 0.0f, -4, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hvc->Handle1Range = c.handle;
        at(c.x, c.y);
        s.w.frames(3);
        EXPECT_FLOAT_EQ(pushesLeft(), 6);
        EXPECT_EQ(mounds(), 0);
    }
}

TEST_F(Blade, AClearedFloorIsLeftAlone) {
    // With CanClear off the blade is over mud and in reach, yet it must neither leave a mound nor
    // move a vertex of the floor.
    clear->CanClear = false;
    s.w.step();
    EXPECT_EQ(mounds(), 0);
    EXPECT_TRUE(floor->getComponent<ImpactDeformable>()->deformedVertices().empty());
}

TEST_F(Blade, ABladeStartingAtTheOriginStillDents) {
    // The blade stands at (0.5, 0.5, 0), about 0.71 units from the origin. If the first dent were
    // measured from a last position of zero, it would fall short of 2 units and be lost.
    at(0.5f);
    s.w.step();
    EXPECT_FLOAT_EQ(pushesLeft(), 5);
}

TEST_F(Blade, MudWithoutAMoundTemplateIsNamed) {
    floor->getComponent<ImpactDeformable>()->DeformMeshPrefab = {};
    s.w.step();
    EXPECT_FLOAT_EQ(pushesLeft(), 5);  // the dent still counts
    EXPECT_EQ(mounds(), 0);
    EXPECT_TRUE(s.logged("BulldozerAction on Blade: mud MudFloor has no mound template"));
}

}  // namespace

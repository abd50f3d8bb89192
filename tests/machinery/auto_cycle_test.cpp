// The automatic digging gesture: its timeline for each machine kind, the two routine kinds, write-back,
// and the armed close that starts it once.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "tests/machinery/machine_fixture.hpp"

namespace {

using machine_test::MachineWorld;
using machine_test::SceneObject;

struct Cycle : ::testing::Test {
    MachineWorld m;
    double t0 = 0;
    void SetUp() override {
        m.hvc->Handle1Range = 0.6f;
        m.hvc->Handle2Range = 0.3f;
        m.hvc->Handle3Range = 0.4f;
        m.cycle->Handle1_Open = 0.5f, m.cycle->Handle2_Open = 0.5f, m.cycle->Handle3_Open = 0.6f;
        m.cycle->Handle1_Close = 0.8f, m.cycle->Handle2_Close = 0.2f, m.cycle->Handle3_Close = 0.1f;
        m.steps(1);
    }
    void close() {
        t0 = m.rt().time().time();
        m.cycle->CloseAction();
    }
    // Runs 10 ms frames until `seconds` after the close.
    void at(double seconds) {
        while (m.rt().time().time() - t0 < seconds - 1e-6) m.w.step(0.01);
    }
    float layer(int n) { return m.anim->normalisedTime(n); }
};

TEST_F(Cycle, ExcavatorTimeline) {
    close();
    EXPECT_FALSE(m.hvc->CraneControl);  // 0 s
    at(0.9);
    // First phase played towards the open targets without writing back.
    EXPECT_NEAR(layer(0), 0.5f, 0.011f);
    EXPECT_NEAR(layer(1), 0.5f, 0.011f);
    EXPECT_NEAR(layer(2), 0.6f, 0.011f);
    EXPECT_FLOAT_EQ(m.hvc->Handle1Range, 0.6f);
    EXPECT_FLOAT_EQ(m.hvc->Handle3Range, 0.4f);
    at(1.02);
    // 1 s: the bucket layer falls again from the value stored before the gesture.
    EXPECT_LE(layer(2), 0.4f + 1e-5f);
    EXPECT_GT(layer(2), 0.35f);
    EXPECT_NEAR(layer(0), 0.5f, 0.011f);
    at(1.74);
    EXPECT_NEAR(layer(0), 0.5f, 0.011f);
    EXPECT_FALSE(m.hvc->CraneControl);
    at(1.77);
    // 1.75 s: boom rises and arm falls, each from its stored value.
    EXPECT_GE(layer(0), 0.6f - 1e-5f);
    EXPECT_LT(layer(0), 0.65f);
    EXPECT_LE(layer(1), 0.3f + 1e-5f);
    EXPECT_GT(layer(1), 0.25f);
    EXPECT_FALSE(m.hvc->CraneControl);
    at(1.81);
    EXPECT_TRUE(m.hvc->CraneControl);  // 1.8 s: the player has the handles again
    at(4);
    // The settling routines wrote their end values back.
    EXPECT_NEAR(m.hvc->Handle1Range, 0.8f, 0.011f);
    EXPECT_NEAR(m.hvc->Handle2Range, 0.2f, 0.011f);
    EXPECT_NEAR(m.hvc->Handle3Range, 0.1f, 0.011f);
}

TEST_F(Cycle, LoaderWritesItsFirstPhaseBackAndLeavesTheBucketLayer) {
    m.hvc->VType = vehicalType::Loader;
    close();
    EXPECT_FALSE(m.hvc->CraneControl);
    at(0.9);
    EXPECT_NEAR(m.hvc->Handle1Range, 0.5f, 0.011f);  // written back
    EXPECT_NEAR(layer(1), 0.3f, 1e-5f);              // already below its open target: nothing played
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.3f);
    at(1.5);
    EXPECT_NEAR(layer(2), 0.4f, 1e-5f);  // no 1-second move on a loader
    at(1.77);
    EXPECT_GE(layer(0), 0.5f - 0.011f);  // rises from where the first phase ended
    EXPECT_LT(layer(0), 0.56f);
    at(1.81);
    EXPECT_TRUE(m.hvc->CraneControl);
    at(4);
    EXPECT_NEAR(m.hvc->Handle1Range, 0.8f, 0.011f);
    EXPECT_NEAR(m.hvc->Handle2Range, 0.3f, 1e-5f);  // close target below: nothing to rise to
}

TEST_F(Cycle, ForkLifterOnlyTakesAndGivesBackTheHandles) {
    m.hvc->VType = vehicalType::ForkLifter;
    close();
    EXPECT_FALSE(m.hvc->CraneControl);
    at(1.79);
    EXPECT_FALSE(m.hvc->CraneControl);
    EXPECT_NEAR(layer(0), 0.6f, 1e-5f);
    at(1.81);
    EXPECT_TRUE(m.hvc->CraneControl);
    EXPECT_FLOAT_EQ(m.hvc->Handle1Range, 0.6f);
}

TEST_F(Cycle, HandleButtonsDuringTheGestureMoveNothing) {
    m.hvc->speed = 100;
    close();
    m.ui->Handle2_Up_Button(true);
    at(1.5);
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.3f);
    EXPECT_TRUE(m.lever->isPlaying());
}

TEST_F(Cycle, OpeningRisesInHundredthsAndWritesBackTheOvershoot) {
    m.hvc->Handle1Range = 0.305f;
    m.hvc->Handle2Range = 0.5f;
    m.cycle->Handle1_Open = 0.5f;
    m.cycle->Handle2_Open = 0.5f;  // already there: ends at once, writes its start back
    m.cycle->Handle3_Open = 0.4f;  // already above: same
    t0 = m.rt().time().time();
    m.cycle->OpenAction();
    at(0.05);
    EXPECT_GE(layer(0), 0.305f - 1e-5f);
    at(2);
    EXPECT_NEAR(m.hvc->Handle1Range, 0.505f, 1e-4f);
    EXPECT_NEAR(layer(0), 0.495f, 1e-4f);  // the final value is not played
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.5f);
    EXPECT_FLOAT_EQ(m.hvc->Handle3Range, 0.4f);
    EXPECT_TRUE(m.hvc->CraneControl);  // opening leaves the gate alone
}

TEST_F(Cycle, TargetsOutsideZeroToOneAreClampedSoEveryRoutineEnds) {
    m.cycle->Handle1_Open = 1.5f;
    m.cycle->Handle2_Open = 7;
    t0 = m.rt().time().time();
    m.cycle->OpenAction();
    at(3);
    EXPECT_FLOAT_EQ(m.hvc->Handle1Range, 1.0f);
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 1.0f);
    m.cycle->Handle1_Close = -2;  // excavator's 1.75 s boom move rises; the arm falls to -2
    m.cycle->Handle2_Close = -2;
    close();
    at(5);
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.0f);
}

TEST_F(Cycle, ArmedCloseFiresOnceWhenTheBucketFacesTheGround) {
    SceneObject* slab = m.rt().createObject("Slab");
    slab->setTag("ground");
    slab->transform().setPosition({0, -0.5f, 0});
    slab->addComponent<engine::BoxCollider>()->setSize({20, 1, 20});
    m.bucketObject->transform().setPosition({0, 2, 0});
    m.bucketObject->transform().setEulerAngles({-90, 0, 0});  // curled up
    m.hvc->auto_ = true;
    m.hvc->nowUnload(true);
    m.steps(3);
    EXPECT_TRUE(m.hvc->auto_);
    EXPECT_TRUE(m.hvc->CraneControl);
    m.bucketObject->transform().setEulerAngles({90, 0, 0});
    m.steps(2);
    EXPECT_FALSE(m.hvc->auto_);
    EXPECT_FALSE(m.hvc->CraneControl);
    EXPECT_FALSE(m.hvc->canUnload());
    m.w.run(2);
    EXPECT_TRUE(m.hvc->CraneControl);
    m.w.run(2);
    EXPECT_TRUE(m.hvc->CraneControl);  // not started a second time
}

}  // namespace

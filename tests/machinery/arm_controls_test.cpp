// The arm of a working machine through its HUD panel: handle steps and limits, one input per physics
// step, the lever sounds, the swing, the panel tables and the task bar.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/offroad_camera_controller.hpp"
#include "state/data_base.hpp"
#include "tests/machinery/machine_fixture.hpp"

namespace {

using machine_test::MachineWorld;
using machine_test::SceneObject;

// Holding a button for n physics steps moves the handle by n x min(0.01 x delta x speed, 0.01).
// Speed 5 at a 0.02 step gives 0.001 a step, while speed 400 would give 0.08 and is cut to 0.01.
TEST(ArmHandles, StepIsOneHundredthTimesDeltaTimesSpeedCappedAtOneHundredth) {
    struct Case {
        float speed, fixedDelta, perStep;
    };
    const Case cases[] = {
        {1, 0.02f, 0.0002f},  // 0.01 x speed per second of holding
        {5, 0.02f, 0.001f},   //
        {1, 0.01f, 0.0001f},  // same per second whatever the physics step
        {50, 0.02f, 0.01f},   // speed x step = 1: a whole hundredth
        {400, 0.02f, 0.01f},  // never more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " step " << c.fixedDelta);
        MachineWorld m;
        m.rt().time().setFixedDelta(c.fixedDelta);
        m.hvc->speed = c.speed;
        m.hvc->Handle1Range = 0.5f;
        // The machine starts in this step and takes up the values set above, so the steps counted
        // below are pure input.
        m.steps(1);
        m.ui->Handle1_Up_Button(true);
        m.steps(10);
        EXPECT_NEAR(m.hvc->Handle1Range, 0.5f + 10 * c.perStep, 1e-5f);
        m.ui->Handle1_Up_Button(false);
        m.ui->Handle1_Down_Button(true);
        m.steps(4);
        // Ten steps up and four down leave six: at 0.001 a step the handle went from 0.5 to 0.51
        // and is back at 0.506.
        EXPECT_NEAR(m.hvc->Handle1Range, 0.5f + 6 * c.perStep, 1e-5f);
        // The layer's clip is held at the handle's value, and so is the joint it moves.
        EXPECT_NEAR(m.anim->normalisedTime(0), m.hvc->Handle1Range, 1e-6f);
        // The joint covers 90 degrees over the handle's full 0 to 1, so 0.506 stands at 45.54
        // degrees. Animator layers count from 0 but armAngle counts from 1, so layer 0 and joint 1
        // both belong to handle 1.
        EXPECT_NEAR(m.armAngle(1), 90 * m.hvc->Handle1Range, 0.05f);
    }
}

TEST(ArmHandles, ValueNeverLeavesItsLimitsHoweverLongHeld) {
    MachineWorld m;
    m.hvc->speed = 100;
    m.hvc->Handle2Range = 0.4f;
    m.hvc->Handle2LowerLimit = 0.35f;
    m.hvc->Handle2UpperLimit = 0.45f;
    m.steps(1);
    m.ui->Handle2_Up_Button(true);
    // At up to 0.01 a step the upper limit is only 0.05 away, so 50 steps push against it long
    // after it is reached. The way down is 0.1, again far less than 50 steps could cover.
    m.steps(50);
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.45f);
    m.ui->Handle2_Up_Button(false);
    m.ui->Handle2_Down_Button(true);
    m.steps(50);
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.35f);
    EXPECT_NEAR(m.anim->normalisedTime(1), 0.35f, 1e-6f);
}

// All three buttons are held at once, pressed in the order 2, 1, 3, yet handle 1 is served first,
// so press order does not count. A waiting button is not lost: handle 2 moves once 1 is released,
// and handle 3 once 2 is.
TEST(ArmHandles, OneInputServedPerPhysicsStepInPanelOrder) {
    MachineWorld m;
    m.hvc->speed = 100;
    m.hvc->Handle1Range = m.hvc->Handle2Range = m.hvc->Handle3Range = 0.5f;
    m.steps(1);
    m.ui->Handle2_Down_Button(true);
    m.ui->Handle1_Up_Button(true);
    m.ui->Handle3_Up_Button(true);
    m.steps(3);
    // The speed of 100 reaches the cap, so three steps give 0.03, all of it to handle 1.
    EXPECT_NEAR(m.hvc->Handle1Range, 0.53f, 1e-5f);
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.5f);
    EXPECT_FLOAT_EQ(m.hvc->Handle3Range, 0.5f);
    m.ui->Handle1_Up_Button(false);
    m.steps(1);
    EXPECT_NEAR(m.hvc->Handle1Range, 0.53f, 1e-5f);
    EXPECT_NEAR(m.hvc->Handle2Range, 0.49f, 1e-5f);
    EXPECT_FLOAT_EQ(m.hvc->Handle3Range, 0.5f);
    m.ui->Handle2_Down_Button(false);
    m.steps(2);
    // Handle 3 has been held since the start but gains only the two steps in which nothing ahead
    // of it was held, 0.5 + 2 x 0.01.
    EXPECT_NEAR(m.hvc->Handle3Range, 0.52f, 1e-5f);
}

TEST(ArmHandles, WithoutCraneControlButtonsClickAndPlayTheLoopButTheArmStays) {
    MachineWorld m;
    m.hvc->speed = 100;
    m.hvc->Handle1Range = 0.5f;
    m.steps(1);
    m.hvc->CraneControl = false;
    m.ui->Handle1_Up_Button(true);
    // Checked before any step has run: the click comes from the button call itself, while the loop
    // is checked only after steps.
    EXPECT_EQ(m.clicks->activeOneShots(), 1);
    m.steps(5);
    EXPECT_FLOAT_EQ(m.hvc->Handle1Range, 0.5f);
    EXPECT_TRUE(m.lever->isPlaying());
    m.ui->Handle1_Up_Button(false);
    // The count is of one-shots still active, so the press click is included as well.
    EXPECT_EQ(m.clicks->activeOneShots(), 2);  // the release clicks too
    m.steps(1);
    EXPECT_FALSE(m.lever->isPlaying());  // nothing held: the loop stops
}

TEST(ArmHandles, FourthHandleZoomsTheGameplayCamera) {
    MachineWorld m;
    auto* cam = m.rt().createObject("Camera")->addComponent<OffroadCameraController>();
    m.steps(1);
    m.hvc->CraneControl = false;  // zoom does not depend on it
    m.ui->Handle4_Up_Button(true);
    m.steps(1);
    EXPECT_FLOAT_EQ(cam->scrollValue, 0.5f);
    m.ui->Handle4_Up_Button(false);
    m.ui->Handle4_Down_Button(true);
    m.steps(1);
    // The result is -0.5 and not 0, so the value is set by the held button and not added to what
    // the other one left.
    EXPECT_FLOAT_EQ(cam->scrollValue, -0.5f);
}

TEST(ArmSwing, QAndECancelAndPitchAndRollAreForcedLevel) {
    MachineWorld m;
    SceneObject* body = m.rt().createObject("UpperBody", &m.machine->transform());
    m.hvc->UperBody = body;
    m.hvc->VerticalRotation = 2;
    m.hvc->RotaionMultiplayer = 1.5f;
    body->transform().setEulerAngles({10, 30, 5});
    m.steps(1);
    // Nothing held and no motion: untouched, tilt and all.
    EXPECT_NEAR(body->transform().eulerAngles().x, 10, 0.01f);
    // A held swing turns one step (2 x 1.5 degrees) per sixtieth of a second: 3.6 degrees a 0.02 s frame.
    m.w.key(engine::KeyCode::Q, true);
    m.steps(2);
    EXPECT_NEAR(body->transform().eulerAngles().y, 37.2f, 0.01f);
    EXPECT_NEAR(body->transform().eulerAngles().x, 0, 0.01f);
    EXPECT_NEAR(body->transform().eulerAngles().z, 0, 0.01f);
    m.w.key(engine::KeyCode::E, true);
    m.steps(3);
    EXPECT_NEAR(body->transform().eulerAngles().y, 37.2f, 0.01f);
    m.w.key(engine::KeyCode::Q, false);
    m.w.key(engine::KeyCode::E, false);
    m.hvc->motion = 1;
    m.steps(1);
    EXPECT_NEAR(body->transform().eulerAngles().y, 33.6f, 0.01f);
    m.hvc->motion = 0;
    m.hvc->Handle4_Button(true);  // one step a call
    EXPECT_NEAR(body->transform().eulerAngles().y, 36.6f, 0.01f);
}

// A held swing turns as far in a second whatever the frame rate.
TEST(ArmSwing, AHeldSwingTurnsAsFarASecondAtAnyFrameRate) {
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(fps);
        MachineWorld m;
        SceneObject* body = m.rt().createObject("UpperBody", &m.machine->transform());
        m.hvc->UperBody = body;
        m.hvc->VerticalRotation = 1;
        m.hvc->RotaionMultiplayer = 0.5f;
        m.steps(1);
        const float before = body->transform().eulerAngles().y;
        m.w.key(engine::KeyCode::Q, true);
        m.w.frames(fps, 1.0 / fps);
        m.w.key(engine::KeyCode::Q, false);
        EXPECT_NEAR(std::remainder(body->transform().eulerAngles().y - before, 360.0f), 30, 0.05f);
    }
}

TEST(ArmPanel, SetControllsTable) {
    struct Case {
        int value;
        bool h1, h2, h3, buttons;
    };
    // Panels start shown; pick and drop start shown too, so "unchanged" reads as shown.
    const Case cases[] = {
        {0, false, false, false, false}, {1, true, false, false, true}, {2, true, true, false, true},
        {3, true, true, true, true},     {4, true, true, true, true},   {5, true, true, true, true},
        {-1, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        MachineWorld m;
        m.steps(1);
        // This has to follow the step, because the machine's start sets the handle panels itself
        // and would undo it. No further step may run before the checks either, since pick and drop
        // are updated from the machine's state as it steps.
        for (SceneObject* o : {m.h1, m.h2, m.h3, m.pick, m.drop}) o->setActive(true);
        m.ui->SetControlls(c.value);
        EXPECT_EQ(m.h1->activeSelf(), c.h1);
        EXPECT_EQ(m.h2->activeSelf(), c.h2);
        EXPECT_EQ(m.h3->activeSelf(), c.h3);
        EXPECT_EQ(m.pick->activeSelf(), c.buttons);
        EXPECT_EQ(m.drop->activeSelf(), c.buttons);
    }
    // "Unchanged" really is unchanged: 5 after 1 keeps handle 2 hidden.
    MachineWorld m;
    m.steps(1);
    m.ui->SetControlls(1);
    m.ui->SetControlls(5);
    EXPECT_TRUE(m.h1->activeSelf());
    EXPECT_FALSE(m.h2->activeSelf());
}

TEST(ArmPanel, MachineStartShowsItsHandlesAndPosesTheArm) {
    MachineWorld m;
    m.hvc->vehicalNumberOfHandels = 2;
    m.hvc->Handle1Range = 0.2f;
    m.hvc->Handle3Range = 0.7f;
    m.steps(1);
    EXPECT_TRUE(m.h1->activeSelf());
    EXPECT_TRUE(m.h2->activeSelf());
    EXPECT_FALSE(m.h3->activeSelf());
    EXPECT_NEAR(m.armAngle(1), 18, 0.05f);
    // Handle 3 is posed at 0.7 x 90 = 63 degrees although its panel is hidden: the number of
    // handles limits what the panel shows, not which joints take their starting value.
    EXPECT_NEAR(m.armAngle(3), 63, 0.05f);
    EXPECT_EQ(m.bucket->HVC.get(), m.hvc);
    EXPECT_EQ(m.hvc->vss(), m.vss);
}

TEST(ArmPanel, APanelInsideAHiddenControlsGroupStillShowsTheMachinesHandles) {
    MachineWorld m;
    SceneObject* group = m.rt().createObject("Group");
    m.panel->transform().setParent(&group->transform());
    group->setActive(false);  // the panel never starts by itself: only the machine sets it up
    // Set before the first step, because the machine looks for its panel when it starts. The
    // search has to reach into inactive objects to find this one.
    m.refs->_UIController = group;
    m.hvc->vehicalNumberOfHandels = 2;
    m.steps(1);
    EXPECT_TRUE(m.h1->activeSelf());
    EXPECT_TRUE(m.h2->activeSelf());
    EXPECT_FALSE(m.h3->activeSelf());
}

// A panel on the controls object or on a child of it wins, even while the object is inactive. With
// a controls object that has no panel, or with no References instance at all, the lookup falls
// back to the fixture's panel.
TEST(ArmPanel, OneLookupPrefersThePanelOnOrInsideTheControlsObjectElseAnyInTheScene) {
    enum class Where { On, InsideHidden, Beside, NoContext };
    for (Where where : {Where::On, Where::InsideHidden, Where::Beside, Where::NoContext}) {
        SCOPED_TRACE(static_cast<int>(where));
        MachineWorld m;  // its panel is the scene's first
        SceneObject* controls = m.rt().createObject("Controls");
        UIInputControls* own = nullptr;
        if (where == Where::On) own = controls->addComponent<UIInputControls>();
        if (where == Where::InsideHidden) {
            SceneObject* inner = m.rt().createObject("Inner", &controls->transform());
            own = inner->addComponent<UIInputControls>();
            controls->setActive(false);
        }
        m.refs->_UIController = controls;
        // Done last, so that the controls object set just above is out of reach and only the
        // scene-wide search is left.
        if (where == Where::NoContext) References::Instance.reset();
        UIInputControls* want = own ? own : m.ui;
        EXPECT_EQ(UIInputControls::armPanel(m.rt()), want);
    }
}

// CanPlayAction false hides both buttons. When it is true the load decides between them: pick for
// an empty bucket, drop for a loaded one. The buttons change on a step, so each change of state is
// followed by one.
TEST(ArmPanel, PickAndDropFollowCanPlayActionAndTheLoad) {
    MachineWorld m;
    m.steps(1);
    m.hvc->CanPlayAction = false;
    m.steps(1);
    EXPECT_FALSE(m.pick->activeSelf());
    EXPECT_FALSE(m.drop->activeSelf());
    m.hvc->CanPlayAction = true;
    m.steps(1);
    EXPECT_TRUE(m.pick->activeSelf());
    EXPECT_FALSE(m.drop->activeSelf());
    m.bucket->isLoaded = true;
    m.steps(1);
    EXPECT_FALSE(m.pick->activeSelf());
    EXPECT_TRUE(m.drop->activeSelf());
    // Called with the bucket loaded and the pick button hidden, and the trigger is still set: the
    // handler leaves the choice to which button is shown.
    m.ui->AutoPickAction();
    EXPECT_TRUE(m.anim->triggerSet("pick"));
    m.ui->AutoDropAction();
    EXPECT_TRUE(m.anim->triggerSet("drop"));
}

TEST(ArmPanel, DifficultyPicksThePanelAndAnUnknownValueFallsBackToEasy) {
    struct Case {
        int level;
        bool easy, error;
    };
    // Level 0 shows the easy panel and 1 the hard one. 7 stands for a value outside the known
    // levels, which must show easy and log an error.
    const Case cases[] = {{0, true, false}, {1, false, false}, {7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        MachineWorld m;
        m.steps(1);
        DataBase::shared()._data.difficultyLevel = static_cast<DifficultyLevel>(c.level);
        // The difficulty is read when the panel is enabled, so it is switched off and on after the
        // level is written.
        m.panel->setActive(false);
        m.panel->setActive(true);
        EXPECT_EQ(m.easy->activeSelf(), c.easy);
        EXPECT_EQ(m.hard->activeSelf(), !c.easy);
        EXPECT_EQ(m.w.logs().contains("unknown difficulty"), c.error);
        EXPECT_TRUE(m.panel->activeSelf());
    }
}

TEST(ArmPanel, ReenabledWithoutAVehicleTheFirstEnablingNeverHides) {
    MachineWorld m;
    // Without its tag the machine is no longer found as the vehicle, and here References::Player
    // is not set to it either.
    m.machine->setTag("Untagged");
    m.steps(1);
    EXPECT_TRUE(m.panel->activeSelf());  // the first enabling, with no vehicle either
    m.panel->setActive(false);
    m.panel->setActive(true);
    EXPECT_FALSE(m.panel->activeSelf());
}

TEST(ArmPanel, ReenabledWithTheSpawnedMachineUntaggedThePanelStays) {
    MachineWorld m;
    m.machine->setTag("Player");  // a spawned machine's root carries its body's tag
    // This reference is what keeps the panel up: the tag does not mark the machine as a vehicle,
    // just as in the test above, where the second enabling hides the panel.
    References::Player = m.machine;
    m.steps(1);
    m.panel->setActive(false);
    m.panel->setActive(true);
    EXPECT_TRUE(m.panel->activeSelf());
}

TEST(ArmPanel, FillTaskShowsProgressAndHidesTheBarWhenDone) {
    MachineWorld m;
    m.steps(1);
    // Hidden first, so that the check below proves FillTask itself shows the bar for an unfinished
    // task.
    m.taskBar->setActive(false);
    m.ui->FillTask(0.5f);
    EXPECT_TRUE(m.taskBar->activeSelf());
    EXPECT_FLOAT_EQ(m.fill->fillAmount, 0.5f);
    m.ui->FillTask(1.0f);
    EXPECT_FALSE(m.taskBar->activeSelf());
    // Progress past 1 counts as done as well, so an overshoot must not bring the bar back.
    m.ui->FillTask(1.5f);
    EXPECT_FALSE(m.taskBar->activeSelf());
}

// A stick moves a handle by its share of the button's step: a full push exactly as the button, a half
// push half as far, never further, and several handles in one step (a pad's two sticks).
TEST(ArmHandles, AStickMovesAHandleByItsShareOfTheButtonsStep) {
    MachineWorld m;
    m.hvc->speed = 5;
    m.hvc->Handle1Range = m.hvc->Handle2Range = m.hvc->Handle3Range = 0.5f;
    m.steps(1);
    m.hvc->Handle1_Button(true);
    const float buttonStep = m.hvc->Handle1Range - 0.5f;
    ASSERT_GT(buttonStep, 0);
    struct Case {
        int handle;
        float amount, share;
    } cases[] = {{2, 1.0f, 1.0f}, {2, 0.5f, 0.5f}, {3, -0.25f, -0.25f}, {3, -1.0f, -1.0f}, {2, 4.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "handle " << c.handle << " by " << c.amount);
        float& value = c.handle == 2 ? m.hvc->Handle2Range : m.hvc->Handle3Range;
        value = 0.5f;
        m.hvc->moveHandle(c.handle, c.amount);
        EXPECT_NEAR(value - 0.5f, c.share * buttonStep, 1e-6f);
        EXPECT_NEAR(m.anim->normalisedTime(c.handle - 1), value, 1e-6f);
    }
    // Limits hold, and without crane control the stick moves nothing, as the buttons do.
    m.hvc->Handle2UpperLimit = 0.5001f;
    m.hvc->Handle2Range = 0.5f;
    for (int i = 0; i < 20; ++i) m.hvc->moveHandle(2, 1);
    EXPECT_FLOAT_EQ(m.hvc->Handle2Range, 0.5001f);
    m.hvc->CraneControl = false;
    m.hvc->Handle3Range = 0.5f;
    m.hvc->moveHandle(3, 1);
    EXPECT_FLOAT_EQ(m.hvc->Handle3Range, 0.5f);
}

}  // namespace

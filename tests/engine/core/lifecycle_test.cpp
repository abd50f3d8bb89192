// Frame order, lifecycle moments, time, routines and delayed calls.
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Hooks have no way to reach the fixture, so they log through this pointer, which is set only
// between SetUp and TearDown. Hooks that run while the world is built or torn down find it null
// and leave no entry.
std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

// Records every hook it gets as "<object>.<hook>".
struct Recorder : Component {
    std::string id() const { return name(); }
    void awake() override { note(id() + ".awake"); }
    void onEnable() override { note(id() + ".onEnable"); }
    void start() override { note(id() + ".start"); }
    void fixedUpdate() override { note(id() + ".fixedUpdate"); }
    void update() override { note(id() + ".update"); }
    void lateUpdate() override { note(id() + ".lateUpdate"); }
    void onDisable() override { note(id() + ".onDisable"); }
    void onDestroy() override { note(id() + ".onDestroy"); }
    // Not a hook: it runs only when a delayed call looks it up by the name given in
    // registerTestTypes.
    void Ping() { note(id() + ".Ping"); }
};

// Spawns an object with a Recorder from its update, once.
struct Spawner : Component {
    // Keeps later frames from creating more children, which would add entries to the expected
    // lists.
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        note("spawn");
        runtime().createObject("child")->addComponent<Recorder>();
    }
};

void registerTestTypes(Registry& r) {
    // The string is the key that invoke, isInvoking and cancelInvoke use, so it must match the
    // name passed in the tests.
    r.type<Recorder>("Recorder").op("Ping", &Recorder::Ping);
    r.type<Spawner>("Spawner");
}

struct Lifecycle : ::testing::Test {
    std::vector<std::string> log;
    // Declared after log, so it is destroyed first and the vector outlives the components that
    // write to it.
    TestWorld w{testing_support::realAssets(), registerTestTypes};
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    // Empties the log as it returns it, so each expectation covers only what happened since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, FrameOrderAndStartOfObjectsCreatedMidFrame) {
    SceneObject* a = w.rt().createObject("a");
    a->addComponent<Recorder>();
    EXPECT_EQ(take(), (V{"a.awake", "a.onEnable"}));  // at once, outside any frame
    w.rt().createObject("s")->addComponent<Spawner>();
    take();

    // A 0.02 s frame runs exactly one fixed step.
    w.step(0.02);
    // The child wakes inside addComponent, between "spawn" and a.lateUpdate, but gets no update or
    // lateUpdate in this frame because it has not started.
    EXPECT_EQ(take(), (V{"a.start", "a.fixedUpdate", "a.update", "spawn", "child.awake", "child.onEnable",
                         "a.lateUpdate"}));
    // The object created during the last frame starts at the beginning of this one, then runs after `a`.
    w.step(0.02);
    EXPECT_EQ(take(), (V{"child.start", "a.fixedUpdate", "child.fixedUpdate", "a.update", "child.update",
                         "a.lateUpdate", "child.lateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForAwakeAndDisabledComponentsGetNoUpdates) {
    SceneObject* p = w.rt().createObject("p");
    p->setActive(false);
    // The child's own active flag is never touched; it is inactive only through its parent.
    SceneObject* c = w.rt().createObject("c", &p->transform());
    auto* rec = c->addComponent<Recorder>();
    EXPECT_TRUE(take().empty());  // parent inactive: not even awake
    w.step(0.02);
    EXPECT_TRUE(take().empty());
    p->setActive(true);
    EXPECT_EQ(take(), (V{"c.awake", "c.onEnable"}));
    // Disabled after awake but before any frame, so onDisable arrives at once while start is still
    // owed.
    rec->setEnabled(false);
    EXPECT_EQ(take(), (V{"c.onDisable"}));
    w.step(0.02);
    EXPECT_TRUE(take().empty());  // start waits until it is enabled
    rec->setEnabled(true);
    w.step(0.02);
    // onEnable comes from the setEnabled call itself and the rest from the step. awake does not
    // repeat, and the late start still precedes the first fixedUpdate.
    EXPECT_EQ(take(), (V{"c.onEnable", "c.start", "c.fixedUpdate", "c.update", "c.lateUpdate"}));
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameChildrenFirst) {
    SceneObject* p = w.rt().createObject("p");
    p->addComponent<Recorder>();
    w.rt().createObject("c", &p->transform())->addComponent<Recorder>();
    w.step(0.02);
    take();
    struct Killer : Component {
        Ref<SceneObject> victim;
        // destroy is called halfway through the frame, so the lateUpdate entries below show that
        // the victims finish it. The Ref turns false once the object is freed, which stops a
        // second destroy.
        void update() override {
            if (victim) runtime().destroy(victim.get());
        }
    };
    auto* k = w.rt().createObject("k")->addComponent<Killer>();
    k->victim = p;
    w.step(0.02);
    // The victims still update in the frame they were destroyed in.
    EXPECT_EQ(take(), (V{"p.fixedUpdate", "c.fixedUpdate", "p.update", "c.update", "p.lateUpdate",
                         "c.lateUpdate", "c.onDisable", "c.onDestroy", "p.onDisable", "p.onDestroy"}));
    EXPECT_FALSE(k->victim);
    // Only the parent was passed to destroy; the child went with it.
    EXPECT_EQ(w.rt().find("c"), nullptr);
}

TEST_F(Lifecycle, AnAwakeThatDestroysItsOwnTreeOutsideAFrameLeavesTheRestSafe) {
    struct SelfDestruct : Component {
        void awake() override { runtime().destroy(&object()); }
    };
    SceneObject* root = w.rt().createObject("root");
    // Inactive first, so that both components can be added without waking. Activation then has the
    // whole tree to walk when the first awake destroys it.
    root->setActive(false);
    SceneObject* child = w.rt().createObject("c", &root->transform());
    child->addComponent<Recorder>();
    root->addComponent<SelfDestruct>();  // inactive: no awake yet
    take();
    Ref<SceneObject> childRef = child;
    root->setActive(true);  // awake destroys the tree while the activation walk is still on it
    EXPECT_TRUE(childRef);  // it goes at the end of the next frame, not under the caller's feet
    // Only the root was passed to destroy, yet its child is marked as well.
    EXPECT_TRUE(child->destroyPending());
    w.step();
    EXPECT_FALSE(childRef);
    EXPECT_EQ(take(), (V{}));  // the child never came to life: no updates, no onDestroy
    EXPECT_EQ(w.rt().objectCount(), 0u);
}

TEST_F(Lifecycle, TimeScaleZeroFreezesFixedStepsWaitsAndDelayedCallsButNotRealTime) {
    SceneObject* a = w.rt().createObject("a");
    auto* rec = a->addComponent<Recorder>();
    int waited = 0, realWaited = 0;
    // The counter is a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, but captures stay in the lambda object.
    auto wait = [](int& n) -> Routine {
        co_await seconds(0.5);
        ++n;
    };
    auto realWait = [](int& n) -> Routine {
        co_await realSeconds(0.5);
        ++n;
    };
    rec->startRoutine(wait(waited));
    rec->startRoutine(realWait(realWaited));
    rec->invoke("Ping", 0.3);
    w.rt().time().setTimeScale(0);
    take();
    // One hundred frames of 0.02 s. That is well past both 0.5 s waits and the 0.3 s call, but
    // only the real-time wait may end.
    w.run(2.0, 0.02);
    V got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.fixedUpdate"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.Ping"), 0);
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(realWaited, 1);
    // The total is a sum of many small steps, so it is compared with a tolerance for rounding.
    EXPECT_NEAR(w.rt().time().realTime(), 2.0, 1e-6);
    EXPECT_FLOAT_EQ(w.rt().time().delta(), 0.0f);

    w.rt().time().setTimeScale(1);
    // Scaled time starts moving only now, so 0.6 s must cover the full 0.3 s and 0.5 s delays;
    // nothing was credited during the freeze.
    w.run(0.6, 0.02);
    got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.Ping"), 1);
    EXPECT_EQ(waited, 1);
    // Nominally 0.6 / 0.02 = 30 steps; one fewer is accepted because rounding can leave the last
    // step for a later frame.
    EXPECT_GE(std::count(got.begin(), got.end(), "a.fixedUpdate"), 29);
}

TEST_F(Lifecycle, DeltaIsScaledAndCapped) {
    w.rt().time().setTimeScale(0.5f);
    w.step(0.1);
    EXPECT_FLOAT_EQ(w.rt().time().delta(), 0.05f);
    EXPECT_FLOAT_EQ(w.rt().time().unscaledDelta(), 0.1f);
    // Back to 1 so that the capped delta equals the limit itself, with no scaling mixed in.
    w.rt().time().setTimeScale(1);
    w.step(2.0);  // a hitch
    EXPECT_FLOAT_EQ(w.rt().time().delta(), Time::kMaximumDelta);
}

TEST_F(Lifecycle, WaitResumesAtTheFirstFrameItsTimeHasPassed) {
    auto* rec = w.rt().createObject("a")->addComponent<Recorder>();
    std::vector<uint64_t> frames;
    auto r = [](Runtime& rt, std::vector<uint64_t>& f) -> Routine {
        f.push_back(rt.time().frameCount());
        co_await seconds(0.05);  // 0.05 s at 0.02 s a frame: three frames later
        f.push_back(rt.time().frameCount());
        co_await seconds(0);  // zero still waits one frame
        f.push_back(rt.time().frameCount());
        co_await nextFrame();
        f.push_back(rt.time().frameCount());
    };
    w.step(0.02);
    rec->startRoutine(r(w.rt(), frames));
    ASSERT_EQ(frames, (std::vector<uint64_t>{1}));  // runs at once to its first wait
    w.frames(10, 0.02);
    // After the wait begins in frame 1, frames 2, 3 and 4 bring the elapsed time to 0.02, 0.04 and
    // 0.06 s; 0.06 is the first value past 0.05. Each of the two later waits costs one frame.
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 4, 5, 6}));
}

TEST_F(Lifecycle, RoutinesStopWithTheirObjectNotWithTheirComponent) {
    SceneObject* a = w.rt().createObject("a");
    auto* rec = a->addComponent<Recorder>();
    int ticks = 0;
    auto loop = [](int& n) -> Routine {
        for (;;) {
            // Counts before waiting, so startRoutine itself gives the first tick and three frames
            // make four.
            ++n;
            co_await nextFrame();
        }
    };
    rec->startRoutine(loop(ticks));
    EXPECT_EQ(ticks, 1);
    rec->setEnabled(false);
    w.frames(3);
    EXPECT_EQ(ticks, 4);  // a disabled component's routines go on
    a->setActive(false);
    w.frames(3);
    EXPECT_EQ(ticks, 4);
    a->setActive(true);
    w.frames(3);
    EXPECT_EQ(ticks, 4);  // stopped for good, not paused
    // The stopped routine is also dropped from the runtime, not kept as an entry that never
    // resumes.
    EXPECT_EQ(w.rt().activeRoutineCount(), 0u);
}

TEST_F(Lifecycle, ARoutineThatDeactivatesItsObjectFinishesItsStep) {
    SceneObject* a = w.rt().createObject("a");
    auto* rec = a->addComponent<Recorder>();
    std::vector<int> steps;
    auto r = [](SceneObject& self, std::vector<int>& s) -> Routine {
        s.push_back(1);
        co_await nextFrame();
        // This stops the object's routines, including the one now running, so its coroutine frame
        // must stay valid until the next co_await.
        self.setActive(false);
        s.push_back(2);  // still runs: the step goes on to its next wait
        co_await nextFrame();
        s.push_back(3);
    };
    rec->startRoutine(r(*a, steps));
    w.frames(3);
    // The first frame logs 2; the other two would have logged 3 if the routine had been resumed.
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST_F(Lifecycle, NestedRoutinesAndStopRoutine) {
    auto* rec = w.rt().createObject("a")->addComponent<Recorder>();
    std::vector<std::string> seen;
    auto inner = [](std::vector<std::string>& s) -> Routine {
        s.push_back("inner1");
        co_await nextFrame();
        s.push_back("inner2");
    };
    // The captured inner lives in this lambda object, not in the coroutine frame, so outer must
    // stay in scope until the routine has used it.
    auto outer = [inner](std::vector<std::string>& s) -> Routine {
        s.push_back("outer1");
        // The inner routine starts without a frame's delay, and when it ends the outer one goes on
        // in that same frame.
        co_await inner(s);
        s.push_back("outer2");
    };
    rec->startRoutine(outer(seen));
    EXPECT_EQ(seen, (V{"outer1", "inner1"}));
    w.step();
    EXPECT_EQ(seen, (V{"outer1", "inner1", "inner2", "outer2"}));

    int n = 0;
    auto loop = [](int& k) -> Routine {
        for (;;) {
            ++k;
            co_await nextFrame();
        }
    };
    RoutineId id = rec->startRoutine(loop(n));
    w.frames(2);
    rec->stopRoutine(id);
    w.frames(2);
    // One tick at the start and one in each of the two frames before the stop; the two frames
    // after it add none.
    EXPECT_EQ(n, 3);
}

TEST_F(Lifecycle, DelayedCallsByNameRepeatCancelAndSurviveDeactivation) {
    SceneObject* a = w.rt().createObject("a");
    auto* rec = a->addComponent<Recorder>();
    w.step(0.1);
    take();
    rec->invoke("Ping", 0.25);
    EXPECT_TRUE(rec->isInvoking("Ping"));
    a->setActive(false);  // delayed calls survive deactivation
    w.run(0.2, 0.1);
    V got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.Ping"), 0);
    // The clock goes from 0.2 to 0.3 s after the invoke, passing the 0.25 s due time while the
    // object is still inactive.
    w.run(0.1, 0.1);
    got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.Ping"), 1);
    // A single call is forgotten once it has fired.
    EXPECT_FALSE(rec->isInvoking("Ping"));

    a->setActive(true);
    // The first number is the delay before the first call, the second the interval between calls.
    rec->invokeRepeating("Ping", 0.1, 0.2);
    w.run(0.55, 0.05);  // at 0.1, 0.3, 0.5
    got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.Ping"), 3);
    rec->cancelInvoke("Ping");
    // Long enough for five more calls, at 0.7 to 1.5 s, had the cancel not worked.
    w.run(1.0, 0.05);
    got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.Ping"), 0);

    // Unknown names warn and schedule nothing; destruction cancels.
    rec->invoke("Nope", 0);
    EXPECT_TRUE(w.logs().contains("Nope"));
    rec->invoke("Ping", 0.1);
    w.rt().destroy(a);
    // The object is freed at the end of the first 0.05 s frame, before its call is due at 0.1 s.
    w.run(0.5, 0.05);
    got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.Ping"), 0);
}

TEST_F(Lifecycle, FixedStepRoutinesResumeAfterEachPhysicsStep) {
    auto* rec = w.rt().createObject("a")->addComponent<Recorder>();
    int steps = 0;
    auto r = [](int& n) -> Routine {
        for (;;) {
            // Waits before counting, so startRoutine adds nothing and the count equals the number
            // of fixed steps.
            co_await fixedStep();
            ++n;
        }
    };
    rec->startRoutine(r(steps));
    w.step(0.1);  // five fixed steps of 0.02
    EXPECT_EQ(steps, 5);
}

TEST_F(Lifecycle, ApplicationNotificationsReachEnabledComponents) {
    struct App : Component {
        std::vector<std::string> got;
        void onApplicationPause(bool p) override { got.push_back(p ? "pause" : "resume"); }
        void onApplicationFocus(bool f) override { got.push_back(f ? "focus" : "unfocus"); }
        void onApplicationQuit() override { got.push_back("quit"); }
    };
    auto* on = w.rt().createObject("on")->addComponent<App>();
    auto* off = w.rt().createObject("off")->addComponent<App>();
    off->setEnabled(false);
    // Notifications are delivered inside the call: no frame runs in this test, so the components
    // have not even started.
    w.rt().notifyPause(true);
    w.rt().notifyPause(false);
    w.rt().notifyFocus(false);
    w.rt().notifyQuit();
    EXPECT_EQ(on->got, (V{"pause", "resume", "unfocus", "quit"}));
    EXPECT_TRUE(off->got.empty());
}

}  // namespace

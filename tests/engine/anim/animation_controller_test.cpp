// Layers posed at normalised times, held and advancing states, transitions, events, layer blending, and
// curves on blend-shape weights and active flags, all loaded from content.
#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.hpp"

using namespace engine;
using anim_test::AnimWorld;
using anim_test::Receiver;

namespace {

// Tolerance for positions and normalised times. Angles use a wider 0.05, because they pass through
// quaternions.
constexpr float kEps = 1e-4f;

// Handle1 raises Arm 0 -> 4 m and yaws it 0 -> 270 degrees over 2 s; Handle2 pitches Arm/Bucket.
// Both states hold (speed 0), as the machines' handles do.
const char* kMachine = R"({"name": "Machine", "components": [
  {"type": "AnimationController", "layers": [
    {"name": "Handle1", "states": [{"name": "Handle1", "length": 2, "speed": 0, "curves": [
      {"path": "Arm", "property": "Position",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 4, 0]}]},
      {"path": "Arm", "property": "Rotation",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 270, 0]}]}]}]},
    {"name": "Handle2", "states": [{"name": "Handle2", "length": 1, "speed": 0, "curves": [
      {"path": "Arm/Bucket", "property": "Rotation",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [60, 0, 0]}]}]}]}]}],
  "children": [{"name": "Arm", "transform": {"position": [1, 0, 0], "scale": [2, 2, 2]},
                "children": [{"name": "Bucket", "transform": {"position": [0, 0, 3]}}]}]})";

// Measures the rotation between the two orientations instead of comparing Euler triples, since one
// orientation can be written as several triples.
float angleTo(const Transform& t, Vec3 euler) { return angleBetween(t.localRotation(), fromEuler(euler)); }

TEST(AnimationController, HandleLayersPoseAtNormalisedTimesAndHold) {
    AnimWorld a;
    SceneObject* m = a.spawn("machine", kMachine);
    ASSERT_NE(m, nullptr) << a.lastLog();
    auto* anim = m->getComponent<AnimationController>();
    Transform& arm = m->findChild("Arm")->transform();
    Transform& bucket = m->findChild("Arm/Bucket")->transform();
    struct Case {
        float t;
        float y, yaw, pitch;
    };
    // At t = 0.5 Handle1 stands at 1 s of its 2 s, so y = 2 and yaw = 135, and Handle2 at 0.5 s of
    // 1 s, so pitch = 30. The last case goes from 1 back to 0.25, as a handle may be moved either
    // way.
    for (Case c :
         {Case{0, 0, 0, 0}, Case{0.5f, 2, 135, 30}, Case{1, 4, 270, 60}, Case{0.25f, 1, 67.5f, 15}}) {
        SCOPED_TRACE(c.t);
        anim->play("Handle1.Handle1", 0, c.t);
        // Each layer keeps its own state and time, so posing the bucket on layer 1 must leave the
        // arm's pose from layer 0 in place.
        anim->play("Handle2.Handle2", 1, c.t);
        // Posed at once, before any update runs.
        EXPECT_NEAR(arm.localPosition().y, c.y, kEps);
        EXPECT_NEAR(angleTo(arm, {0, c.yaw, 0}), 0, 0.05f);  // per-component Euler: 270 is not -90
        EXPECT_NEAR(angleTo(bucket, {c.pitch, 0, 0}), 0, 0.05f);
        // A held state stays where it was put.
        a.w().frames(30);
        // Thirty frames would move a running state on; with speed 0 both the pose and the
        // normalised time must stay the same.
        EXPECT_NEAR(arm.localPosition().y, c.y, kEps);
        EXPECT_NEAR(anim->normalisedTime(0), c.t, kEps);
        EXPECT_NEAR(anim->normalisedTime(1), c.t, kEps);
        EXPECT_TRUE(anim->isInState(0, "Handle1.Handle1"));
    }
    // Channels no curve touches keep their pose.
    EXPECT_EQ(arm.localScale(), Vec3(2.0f));
    EXPECT_EQ(bucket.localPosition(), Vec3(0, 0, 3));
}

TEST(AnimationController, UnknownStatesWarnAndChangeNothing) {
    AnimWorld a;
    SceneObject* m = a.spawn("machine", kMachine);
    ASSERT_NE(m, nullptr) << a.lastLog();
    auto* anim = m->getComponent<AnimationController>();
    // A known pose, y = 2, to compare with after each refused call. The calls ask for time 1, so
    // one wrongly accepted would show as y = 4.
    anim->play("Handle1.Handle1", 0, 0.5f);
    // The cases are a state that belongs to another layer, a state name the layer lacks, a layer
    // index beyond the last, and a name that a search through the layers cannot find.
    for (auto [state, layer] : {std::pair<const char*, int>{"Handle2.Handle2", 0},
                                {"Handle1.Nope", 0},
                                {"Handle1.Handle1", 7},
                                {"Missing", -1}}) {
        // Cleared for each case so that the warning must come from this very call.
        a.w().logs().clear();
        anim->play(state, layer, 1);
        EXPECT_TRUE(a.w().logs().contains("no state")) << state;
        EXPECT_NEAR(m->findChild("Arm")->transform().localPosition().y, 2, kEps) << state;
    }
    // Layer -1 finds the layer from the name.
    anim->play("Handle1.Handle1", -1, 1);
    EXPECT_NEAR(m->findChild("Arm")->transform().localPosition().y, 4, kEps);
}

// Calls play() from its update with a slider-like value and reads the pose in lateUpdate.
struct HandleProbe : Component {
    Ref<AnimationController> anim;
    float value = 0;
    // Starts at a value that no pose here produces, so a lateUpdate that never ran cannot pass for
    // a correct reading.
    Vec3 seenLate{-1};
    void update() override {
        // The play call happens during the update pass, either before or after the controller's
        // own update, depending on which was created first.
        if (anim) anim->play("Handle1.Handle1", 0, value);
    }
    void lateUpdate() override {
        // Late updates run after the update pass, so this sees the pose that the frame ends up
        // with.
        if (anim) seenLate = anim->object().findChild("Arm")->transform().localPosition();
    }
};

TEST(AnimationController, PoseFromAnUpdateIsVisibleInLateUpdateWhateverTheOrder) {
    // Components update in creation order: the probe runs before the controller, then after it.
    for (bool probeFirst : {true, false}) {
        SCOPED_TRACE(probeFirst);
        AnimWorld a;
        // The template is written by hand because the world is built by hand: the default one made
        // by w() does not know HandleProbe. Setting a.world first makes later calls to w() return
        // this world.
        a.assets.write("templates/machine.json", kMachine);
        a.world = std::make_unique<testing_support::TestWorld>(a.assets.path(), [](Registry& r) {
            anim_test::registerTestTypes(r);
            r.type<HandleProbe>("HandleProbe");
        });
        HandleProbe* probe = nullptr;
        // The two creation points around the instantiate call are what changes the update order
        // between the two rounds.
        if (probeFirst) probe = a.w().rt().createObject("Probe")->addComponent<HandleProbe>();
        SceneObject* m = a.w().rt().instantiate("machine");
        ASSERT_NE(m, nullptr) << a.lastLog();
        if (!probeFirst) probe = a.w().rt().createObject("Probe")->addComponent<HandleProbe>();
        probe->anim = m->getComponent<AnimationController>();
        // The arm rises 4 m, so 0.25 gives 1 and 0.75 gives 3. Each step must show the value set
        // just before it; a pose one frame late would show the previous row's height.
        for (auto [value, y] : {std::pair{0.25f, 1.0f}, {0.75f, 3.0f}, {0.0f, 0.0f}}) {
            probe->value = value;
            a.w().step();
            EXPECT_NEAR(probe->seenLate.y, y, kEps) << value;
        }
    }
}

// Idle loops; the "dig" trigger cuts to Dig (clamped, 1 s), whose events fire at 0.5; Dig goes back
// to Idle once it has played through.
const char* kDigger = R"({"name": "Digger", "components": [
  {"type": "AnimReceiver"},
  {"type": "AnimationController", "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "length": 1, "loop": true, "curves": [
        {"path": "Arm", "property": "Position", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]},
      {"name": "Dig", "length": 1, "curves": [
        {"path": "Arm", "property": "Position",
          "keys": [{"time": 0, "value": [0, 5, 0]}, {"time": 1, "value": [0, 6, 0]}]}],
       "events": [{"time": 0.5, "call": "OnDug", "arg": 3}, {"time": 0.5, "call": "Weigh", "arg": 2},
                  {"time": 0.5, "call": "Nobody"}]}],
    "transitions": [{"from": "Idle", "to": "Dig", "trigger": "dig"},
                    {"from": "Dig", "to": "Idle", "exitTime": 1}]}]}],
  "children": [{"name": "Arm"}]})";

TEST(AnimationController, TriggerCutsToAStateWhoseEventsCallOperationsByName) {
    AnimWorld a;
    SceneObject* d = a.spawn("digger", kDigger);
    ASSERT_NE(d, nullptr) << a.lastLog();
    auto* anim = d->getComponent<AnimationController>();
    auto* rx = d->getComponent<Receiver>();
    // Idle is 1 s long, so after 1.5 s it has wrapped once. The normalised time keeps counting
    // past 1 while the pose uses its fraction.
    a.w().run(1.5);
    EXPECT_TRUE(anim->isInState(0, "Base.Idle"));
    EXPECT_GT(anim->normalisedTime(0), 1.0f);  // the loop has wrapped
    EXPECT_EQ(rx->dug, 0);

    anim->setTrigger("dig");
    // The cut happens within this step and Dig begins at time 0, so y is exactly the 5 of its
    // first key. The step is not also spent on advancing the new state.
    a.w().step();
    EXPECT_TRUE(anim->isInState(0, "Dig"));
    EXPECT_FALSE(anim->triggerSet("dig"));  // consumed
    EXPECT_NEAR(d->findChild("Arm")->transform().localPosition().y, 5, kEps);
    // At 0.4 s the event at 0.5 is still ahead; the next 0.2 s carries the state over it.
    a.w().run(0.4);
    EXPECT_EQ(rx->dug, 0);
    a.w().run(0.2);
    EXPECT_EQ(rx->dug, 1);
    EXPECT_EQ(rx->lastInt, 3);
    EXPECT_FLOAT_EQ(rx->lastFloat, 2.0f);  // a whole-number argument reaches a float operation
    // An event without a receiver is only reported. The two others at the same time still reach
    // their operations.
    EXPECT_TRUE(a.w().logs().contains("animation event 'Nobody' on 'Digger' has no receiver"));
    // Dig reaches about 1.2 s in total, past its exit time of 1, so it must have left for Idle
    // without firing the event again.
    a.w().run(0.6);
    EXPECT_EQ(rx->dug, 1);                    // once per play-through
    EXPECT_TRUE(anim->isInState(0, "Idle"));  // the exit-time transition went back
}

TEST(AnimationController, UntriggeredTransitionsWaitAndResetTriggerCancels) {
    AnimWorld a;
    SceneObject* d = a.spawn("digger", kDigger);
    ASSERT_NE(d, nullptr) << a.lastLog();
    auto* anim = d->getComponent<AnimationController>();
    anim->setTrigger("dig");
    // Both calls come before any frame, so the controller never gets to act on the trigger. The
    // run is shorter than a loop of Idle but long enough for a pending transition to be taken.
    anim->resetTrigger("dig");
    a.w().run(0.5);
    EXPECT_TRUE(anim->isInState(0, "Idle"));
}

TEST(AnimationController, CrossFadeBlendsTheTwoStatesOverItsDuration) {
    AnimWorld a;
    // No defaultState is given, so the layer starts in its first state, Low. The transition has no
    // "from" and is still taken from there.
    SceneObject* m =
        a.spawn("fade", R"({"name": "M", "components": [{"type": "AnimationController", "layers": [
      {"name": "L", "states": [
        {"name": "Low", "curves": [{"path": "Arm", "property": "Position",
          "keys": [{"time": 0, "value": [0, 0, 0]}]}]},
        {"name": "High", "curves": [{"path": "Arm", "property": "Position",
          "keys": [{"time": 0, "value": [0, 2, 0]}]}]}],
      "transitions": [{"to": "High", "trigger": "up", "duration": 0.5}]}]}],
      "children": [{"name": "Arm"}]})");
    ASSERT_NE(m, nullptr) << a.lastLog();
    auto* anim = m->getComponent<AnimationController>();
    Transform& arm = m->findChild("Arm")->transform();
    // Single steps are used throughout instead of run(), so that the blend advances by exactly the
    // given amounts.
    a.w().step(0.1);
    anim->setTrigger("up");
    a.w().step(0.1);  // the transition starts at the end of this advance
    EXPECT_TRUE(anim->isInTransition(0));
    // 0.25 s of the 0.5 s fade gives equal shares of both states: half way from y = 0 to y = 2 is
    // 1.
    a.w().step(0.25);
    EXPECT_NEAR(arm.localPosition().y, 1.0f, 1e-3);
    // This brings the fade to 0.55 s, past its duration, so High is left alone at its full value.
    a.w().step(0.3);
    EXPECT_FALSE(anim->isInTransition(0));
    EXPECT_TRUE(anim->isInState(0, "High"));
    EXPECT_NEAR(arm.localPosition().y, 2.0f, kEps);
}

// A state with speed 1 over 2 s; the table plays it clamped and looping at controller speeds 1 and 2.
TEST(AnimationController, RunningStatesClampOrWrapAndFollowTheControllerSpeed) {
    struct Case {
        bool loop;
        float speed, seconds, time, y;
    };
    // The clip lasts 2 s and lifts the arm to 4. Clamped, 1 s gives 0.5 and y = 2, while 3 s stops
    // at 1 and y = 4. Looped, 2.5 s gives 1.25, and the fraction 0.25 gives y = 1. At controller
    // speed 2, half a second counts as one second and again gives y = 2.
    for (Case c : {Case{false, 1, 1, 0.5f, 2}, Case{false, 1, 3, 1, 4}, Case{true, 1, 2.5f, 1.25f, 1},
                   Case{false, 2, 0.5f, 0.5f, 2}}) {
        SCOPED_TRACE(testing::Message() << c.loop << " " << c.speed << " " << c.seconds);
        AnimWorld a;
        SceneObject* m =
            a.spawn("run", std::string(R"({"name": "M", "components": [{"type": "AnimationController",
          "speed": )") + std::to_string(c.speed) +
                               R"(, "layers": [{"name": "L", "states": [
          {"name": "Go", "length": 2, "loop": )" +
                               (c.loop ? "true" : "false") + R"(, "curves": [
            {"path": "Arm", "property": "Position",
              "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 4, 0]}]}]}]}]}],
          "children": [{"name": "Arm"}]})");
        ASSERT_NE(m, nullptr) << a.lastLog();
        // The time is built up from many small steps, so rounding adds up and the checks below
        // allow more than kEps. The height moves four units for each unit of normalised time,
        // hence its wider margin.
        a.w().run(c.seconds, 0.05);
        auto* anim = m->getComponent<AnimationController>();
        EXPECT_NEAR(anim->normalisedTime(0), c.time, 1e-3);
        EXPECT_NEAR(m->findChild("Arm")->transform().localPosition().y, c.y, 2e-3);
    }
}

TEST(AnimationController, ADisabledControllerNeitherAdvancesNorApplies) {
    AnimWorld a;
    SceneObject* d = a.spawn("digger", kDigger);
    ASSERT_NE(d, nullptr) << a.lastLog();
    auto* anim = d->getComponent<AnimationController>();
    Transform& arm = d->findChild("Arm")->transform();
    a.w().run(0.5, 0.05);
    // Taken while Idle runs, to show that the disabled controller's clock stands still.
    float t = anim->normalisedTime(0);
    anim->setEnabled(false);
    a.w().run(0.3, 0.05);
    EXPECT_NEAR(anim->normalisedTime(0), t, kEps);
    // play() still records the state and time while disabled, though it does not pose the arm.
    // Idle's keys leave y at 0, so a height near 5 could come only from Dig.
    anim->play("Base.Dig", 0, 0.5f);
    EXPECT_NEAR(arm.localPosition().y, 0, kEps);  // recorded, not applied (Dig would lift it to 5.5)
    anim->setEnabled(true);
    // Dig runs at normal speed, yet this step must show 5.5 and not 5.55: the first update after a
    // play applies the requested time before advancing it.
    a.w().step(0.05);
    EXPECT_NEAR(arm.localPosition().y, 5.5f, kEps);  // applied at the next update, the played time held
    EXPECT_EQ(d->getComponent<Receiver>()->dug, 0);  // a jump fires no events
}

// Layer 0 raises Arm with time; layer 1 holds Arm at y = 10 and does not touch its rotation.
TEST(AnimationController, LaterLayersOverrideOrBlendByWeight) {
    AnimWorld a;
    SceneObject* m =
        a.spawn("layers", R"({"name": "M", "components": [{"type": "AnimationController", "layers": [
      {"name": "Base", "states": [{"name": "Lift", "length": 1, "speed": 0, "curves": [
        {"path": "Arm", "property": "Position",
          "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 4, 0]}]},
        {"path": "Arm", "property": "Rotation",
          "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]}]},
      {"name": "Top", "states": [{"name": "Hold", "speed": 0, "curves": [
        {"path": "Arm", "property": "Position", "keys": [{"time": 0, "value": [0, 10, 0]}]}]}]}]}],
      "children": [{"name": "Arm", "transform": {"position": [0, -2, 0]}}]})");
    ASSERT_NE(m, nullptr) << a.lastLog();
    auto* anim = m->getComponent<AnimationController>();
    Transform& arm = m->findChild("Arm")->transform();
    struct Case {
        float base, top, y;
    };
    // Base at 0.5 gives y = 2; a top weight of 0 leaves it, 1 overrides it, 0.5 is half way. With the base
    // layer off too, Top blends from the rest pose (y = -2).
    for (Case c : {Case{1, 1, 10}, Case{1, 0.5f, 6}, Case{1, 0, 2}, Case{0, 0.5f, 4}}) {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.top);
        anim->setLayerWeight(0, c.base);
        anim->setLayerWeight(1, c.top);
        // The weights are set first because play() poses the arm at once with the weights it
        // finds; no step follows before the checks.
        anim->play("Base.Lift", 0, 0.5f);
        EXPECT_NEAR(arm.localPosition().y, c.y, kEps);
        // Base alone has a rotation curve, so 45 degrees is expected whenever it has weight, even
        // under a Top weight of 1. With Base off nothing drives the rotation, and the check does
        // not apply.
        if (c.base > 0) {
            EXPECT_NEAR(angleTo(arm, {0, 45, 0}), 0, 0.05f);
        }
    }
}

// Mesh's blend shape 1 goes 0 -> 100 over the clip; Lamp is on, off from 0.5, on again from 0.8.
TEST(AnimationController, CurvesDriveBlendShapeWeightsAndActiveFlags) {
    AnimWorld a;
    SceneObject* m =
        a.spawn("shapes", R"({"name": "M", "components": [{"type": "AnimationController", "layers": [
      {"name": "L", "states": [{"name": "S", "length": 1, "speed": 0, "curves": [
        {"path": "Mesh", "property": "BlendShape", "index": 1,
          "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 100}]},
        {"path": "Lamp", "property": "Active",
          "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0}, {"time": 0.8, "value": 1}]}]}]}]}],
      "children": [{"name": "Mesh", "components": [{"type": "BlendShapeWeights", "weights": [7, 0]}]},
                   {"name": "Lamp"}]})");
    ASSERT_NE(m, nullptr) << a.lastLog();
    auto* anim = m->getComponent<AnimationController>();
    auto* shapes = m->findChild("Mesh")->getComponent<BlendShapeWeights>();
    SceneObject* lamp = m->findChild("Lamp");
    ASSERT_NE(lamp, nullptr);
    struct Case {
        float t, weight;
        bool lit;
    };
    // The weight follows time linearly, while the lamp keeps the value of the last key passed: at
    // 0.79 it is still off, although the key that lights it is only 0.01 away.
    for (Case c :
         {Case{0.25f, 25, true}, Case{0.6f, 60, false}, Case{0.79f, 79, false}, Case{0.9f, 90, true}}) {
        SCOPED_TRACE(c.t);
        anim->play("L.S", 0, c.t);
        a.w().step();
        EXPECT_NEAR(shapes->weight(1), c.weight, 1e-3);
        EXPECT_FLOAT_EQ(shapes->weight(0), 7);  // other shapes untouched
        EXPECT_EQ(lamp->activeSelf(), c.lit);
    }
}

TEST(AnimationController, ACloneAnimatesItsOwnSubtree) {
    AnimWorld a;
    SceneObject* m = a.spawn("machine", kMachine);
    ASSERT_NE(m, nullptr) << a.lastLog();
    m->getComponent<AnimationController>()->play("Handle1.Handle1", 0, 0.5f);
    // The copy is made from the live object, half-way pose included, and not from the template.
    SceneObject* copy = a.w().rt().instantiate(*m);
    ASSERT_NE(copy, nullptr);
    // If the copied controller still pointed at the source's Arm, this call would lift that one to
    // 4 and leave the copy's at 2. Both heights are checked for that reason.
    copy->getComponent<AnimationController>()->play("Handle1.Handle1", 0, 1);
    EXPECT_NEAR(copy->findChild("Arm")->transform().localPosition().y, 4, kEps);
    EXPECT_NEAR(m->findChild("Arm")->transform().localPosition().y, 2, kEps);
}

TEST(AnimationController, BadCurveContentFailsTheLoadWithItsPointer) {
    AnimWorld a;
    int n = 0;
    // A value may be a number or a short vector, as the other clips here show; an array of four
    // and a string are both refused.
    for (const char* json : {R"([1, 2, 3, 4])", R"("high")"}) {
        std::string t =
            std::string(R"({"name": "M", "components": [{"type": "AnimationController", "layers": [
          {"name": "L", "states": [{"name": "S", "curves": [{"property": "Position",
            "keys": [{"time": 0, "value": )") +
            json + "}]}]}]}]}]}";
        // A bad key makes the whole instantiation return null, not just the curve. The counter
        // gives each case its own template name, so no case can be served by an earlier one.
        EXPECT_EQ(a.spawn("bad" + std::to_string(n++), t), nullptr);
        EXPECT_TRUE(a.w().logs().contains("/curves/0/keys/0/value")) << a.lastLog();
    }
    std::string badProp = R"({"name": "M", "components": [{"type": "AnimationController", "layers": [
      {"name": "L", "states": [{"name": "S", "curves": [{"property": "Colour"}]}]}]}]})";
    // An unknown property name fails the same way. The name continues from bad0 and bad1 used
    // above.
    EXPECT_EQ(a.spawn("bad2", badProp), nullptr);
    EXPECT_TRUE(a.w().logs().contains("/property")) << a.lastLog();
}

}  // namespace

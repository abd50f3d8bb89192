// Who hears whom: every kind of collider against every other, and the machine parts that carry a
// trigger or a kinematic piece into a static volume.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;
using physics_test::Recorder;

namespace {

enum class Kind { Dynamic, Kinematic, Static };
struct Side {
    Kind kind;
    bool trigger;
    const char* name;
};
const Side kSides[] = {
    {Kind::Dynamic, false, "DynamicSolid"},     {Kind::Dynamic, true, "DynamicTrigger"},
    {Kind::Kinematic, false, "KinematicSolid"}, {Kind::Kinematic, true, "KinematicTrigger"},
    {Kind::Static, false, "StaticSolid"},       {Kind::Static, true, "StaticTrigger"},
};

Recorder* build(PhysicsWorld& w, const std::string& name, const Side& s, Vec3 at) {
    auto* c = w.box(name, at, {1, 1, 1}, s.trigger);
    if (s.kind != Kind::Static) w.body(&c->object(), 1, false)->setKinematic(s.kind == Kind::Kinematic);
    return c->object().addComponent<Recorder>();
}

// B is carried onto A (its transform set, as a script or an animation does), held there three steps,
// then carried off to the far side of A, the way a respawn moves a vehicle.
TEST(ContactMatrix, EveryKindAgainstEveryKind) {
    for (const Side& a : kSides)
        for (const Side& b : kSides) {
            const std::string what = std::string(a.name) + " with " + b.name + " moving";
            PhysicsWorld w;
            Recorder* ra = build(w, "A", a, {0, 0, 0});
            Recorder* rb = build(w, "B", b, {0, 0, -5});
            w.steps(2);
            EXPECT_TRUE(ra->seen.empty() && rb->seen.empty()) << what;
            rb->object().transform().setPosition({0, 0, 0.9f});
            w.steps(3);
            rb->object().transform().setPosition({0, 0, -5});
            w.steps(2);
            const bool body = a.kind != Kind::Static || b.kind != Kind::Static;
            const bool dynamic = a.kind == Kind::Dynamic || b.kind == Kind::Dynamic;
            if ((a.trigger || b.trigger) && body) {
                // Triggers: both sides, enter once, stay on each later step inside, exit once.
                EXPECT_EQ(ra->seen,
                          (std::vector<std::string>{"A:enter:B", "A:stay:B", "A:stay:B", "A:exit:B"}))
                    << what;
                EXPECT_EQ(rb->seen,
                          (std::vector<std::string>{"B:enter:A", "B:stay:A", "B:stay:A", "B:exit:A"}))
                    << what;
            } else if (!a.trigger && !b.trigger && dynamic) {
                // Solids collide when one of them is simulated.
                EXPECT_EQ(ra->count("A:center:B"), 1) << what;
                EXPECT_EQ(rb->count("B:center:A"), 1) << what;
                EXPECT_EQ(ra->count("A:cexit:B"), 1) << what;
                EXPECT_EQ(ra->count("A:enter:B") + rb->count("B:enter:A"), 0) << what;
            } else {
                EXPECT_TRUE(ra->seen.empty()) << what;
                EXPECT_TRUE(rb->seen.empty()) << what;
            }
        }
}

// A machine (a dynamic body without gravity) whose arm carries a part into a static volume; the part
// moves only through its local position, as an animation moves it.
TEST(ContactMatrix, MachinePartsEnteringStaticVolumes) {
    enum class Part { TriggerOnArm, KinematicChildBody, SolidOnArm, TriggerOnKinematicMachine };
    struct Case {
        const char* what;
        Part part;
        bool volumeTrigger;
        // Who hears the volume: the part's object and, where the part has no body of its own, the machine.
        bool machineHears;
    };
    const Case cases[] = {
        {"bucket trigger on a dynamic machine into a pile", Part::TriggerOnArm, true, true},
        {"bucket trigger on a dynamic machine into a solid", Part::TriggerOnArm, false, true},
        {"kinematic fork under a dynamic machine into a target", Part::KinematicChildBody, true, false},
        {"blade collider under a dynamic machine into a pile", Part::SolidOnArm, true, true},
        {"trigger on a kinematic machine into a pile", Part::TriggerOnKinematicMachine, true, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        auto* machine = w.object("Machine", {0, 0, -6});
        w.body(machine, 1000, false)->setKinematic(c.part == Part::TriggerOnKinematicMachine);
        w.box("Chassis", {0, 0, 0}, {2, 1, 3}, false, machine);
        auto* arm = w.object("Arm", {0, 0, 2.5f}, machine);
        auto* part = w.box("Part", {0, 0, 0}, {1, 1, 1}, c.part != Part::SolidOnArm, arm);
        if (c.part == Part::KinematicChildBody) {
            part->setTrigger(false);
            w.body(&part->object(), 50, false)->setKinematic(true);
        }
        auto* volume = w.box("Volume", {0, 0, 0}, {2, 2, 2}, c.volumeTrigger);
        auto* machineRec = machine->addComponent<Recorder>();
        auto* partRec = part->object().addComponent<Recorder>();
        auto* volumeRec = volume->object().addComponent<Recorder>();
        w.steps(2);
        EXPECT_TRUE(volumeRec->seen.empty()) << c.what;
        arm->transform().setLocalPosition({0, 0, 6});  // reaches the volume at the origin
        w.steps(3);
        arm->transform().setLocalPosition({0, 0, 2.5f});
        w.steps(2);
        EXPECT_EQ(volumeRec->seen, (std::vector<std::string>{"Volume:enter:Part", "Volume:stay:Part",
                                                             "Volume:stay:Part", "Volume:exit:Part"}))
            << c.what;
        EXPECT_EQ(partRec->seen, (std::vector<std::string>{"Part:enter:Volume", "Part:stay:Volume",
                                                           "Part:stay:Volume", "Part:exit:Volume"}))
            << c.what;
        EXPECT_EQ(machineRec->count("Machine:enter:Volume"), c.machineHears ? 1 : 0) << c.what;
        EXPECT_EQ(machineRec->count("Machine:exit:Volume"), c.machineHears ? 1 : 0) << c.what;
    }
}

}  // namespace

// A body with two solid children at different heights carried against a volume that only the upper
// one reaches: every notification names the upper child, never the lower one or the body's other part.
TEST(ContactMatrix, CompoundChildTouchingAVolumeIsTheOneNamed) {
    struct Case {
        const char* what;
        bool kinematic;
        bool volumeTrigger;
        bool volumeHigh;  // the volume at the upper child's height, else at the lower one's
    };
    const Case cases[] = {
        {"kinematic body, upper child into a trigger", true, true, true},
        {"kinematic body, lower child into a trigger", true, true, false},
        {"dynamic body, upper child into a trigger", false, true, true},
        {"dynamic body, lower child into a trigger", false, true, false},
        {"dynamic body, upper child into a solid", false, false, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        auto* machine = w.object("Machine", {0, 0, -6});
        w.body(machine, 1000, false)->setKinematic(c.kinematic);
        w.box("Low", {0, 0.25f, 0}, {1, 0.5f, 1}, false, machine);
        w.box("High", {0, 2.3f, 0.5f}, {1, 0.2f, 1}, false, machine);
        const float y = c.volumeHigh ? 2.3f : 0.25f;
        auto* volume = w.box("Volume", {0, y, 2}, {2, 0.6f, 2}, c.volumeTrigger);
        auto* volumeRec = volume->object().addComponent<Recorder>();
        auto* machineRec = machine->addComponent<Recorder>();
        w.steps(2);
        EXPECT_TRUE(volumeRec->seen.empty()) << c.what;
        machine->transform().setPosition({0, 0, 1});
        w.steps(2);
        const std::string part = c.volumeHigh ? "High" : "Low";
        if (c.volumeTrigger) {
            EXPECT_EQ(volumeRec->seen,
                      (std::vector<std::string>{"Volume:enter:" + part, "Volume:stay:" + part}))
                << c.what;
            EXPECT_EQ(machineRec->seen,
                      (std::vector<std::string>{"Machine:enter:Volume", "Machine:stay:Volume"}))
                << c.what;
        } else {
            ASSERT_EQ(volumeRec->collisions.size(), 1u) << c.what;
            EXPECT_EQ(volumeRec->collisions[0].collider->name(), part) << c.what;
            ASSERT_EQ(machineRec->collisions.size(), 1u) << c.what;
            EXPECT_EQ(machineRec->collisions[0].thisCollider->name(), part) << c.what;
        }
    }
}

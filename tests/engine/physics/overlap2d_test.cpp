// 2D overlaps among box and circle colliders.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;
using physics_test::Recorder;

namespace {

TEST(Overlap2D, ShapePairs) {
    struct Case {
        const char* what;
        bool aCircle;
        Vec2 aPos;
        float aTurn;  // degrees about Z
        Vec3 aScale;
        bool bCircle;
        Vec2 bPos;
        bool overlap;
    };
    // a: a 2 x 1 box (or a circle of radius 0.5); b: a 1 x 1 box (or circle of radius 0.5).
    const Case cases[] = {
        {"boxes apart", false, {0, 0}, 0, {1, 1, 1}, false, {1.6f, 0}, false},
        {"boxes touching edges", false, {0, 0}, 0, {1, 1, 1}, false, {1.45f, 0}, true},
        {"box turned upright misses", false, {0, 0}, 90, {1, 1, 1}, false, {1.45f, 0}, false},
        {"box turned upright reaches up", false, {0, 0}, 90, {1, 1, 1}, false, {0, 1.45f}, true},
        {"scaled box reaches", false, {0, 0}, 0, {2, 1, 1}, false, {2.4f, 0}, true},
        {"circles apart", true, {0, 0}, 0, {1, 1, 1}, true, {1.1f, 0}, false},
        {"circles overlapping", true, {0, 0}, 0, {1, 1, 1}, true, {0.9f, 0}, true},
        {"scaled circle reaches", true, {0, 0}, 0, {3, 1, 1}, true, {1.9f, 0}, true},
        {"circle by a box corner", true, {0, 0}, 0, {1, 1, 1}, false, {0.9f, 0.9f}, false},
        {"circle on a box edge", true, {0, 0}, 0, {1, 1, 1}, false, {0.95f, 0.2f}, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        auto* a = w.object("A", {c.aPos.x, c.aPos.y, 0});
        a->transform().setEulerAngles({0, 0, c.aTurn});
        a->transform().setLocalScale(c.aScale);
        if (c.aCircle)
            a->addComponent<CircleCollider2D>();
        else
            a->addComponent<BoxCollider2D>()->size = {2, 1};
        auto* b = w.object("B", {c.bPos.x, c.bPos.y, 0});
        if (c.bCircle)
            b->addComponent<CircleCollider2D>();
        else
            b->addComponent<BoxCollider2D>();
        auto* rec = a->addComponent<Recorder>();
        w.steps(1);
        EXPECT_EQ(rec->count("A:enter2d:B"), c.overlap ? 1 : 0) << c.what;
    }
}

TEST(Overlap2D, EnterStayExitToCollidersAndBodiesButNotWithinABody) {
    PhysicsWorld w;
    // A wheel with two segment markers under one 2D body, and a pointer above it.
    auto* wheel = w.object("Wheel", {0, 0, 0});
    wheel->addComponent<Rigidbody2D>();
    auto* wheelRec = wheel->addComponent<Recorder>();
    auto* seg1 = w.object("Seg1", {0, 1, 0}, wheel);
    seg1->addComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    auto* seg2 = w.object("Seg2", {0, 1.2f, 0}, wheel);
    seg2->addComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    auto* pointer = w.object("Pointer", {0, 1.6f, 0});
    auto* dot = pointer->addComponent<CircleCollider2D>();
    dot->radius = 0.1f;
    dot->offset = {0, -0.2f};
    auto* pointerRec = pointer->addComponent<Recorder>();
    w.steps(2);
    // The pointer's circle sits at 1.4: inside Seg2 (0.95..1.45) only. Seg1 and Seg2 overlap but share a
    // body.
    EXPECT_EQ(pointerRec->seen, (std::vector<std::string>{"Pointer:enter2d:Seg2", "Pointer:stay2d:Seg2"}));
    EXPECT_EQ(wheelRec->seen, (std::vector<std::string>{"Wheel:enter2d:Pointer", "Wheel:stay2d:Pointer"}));
    // Turning the wheel half round carries the segments away: exit.
    wheel->transform().setEulerAngles({0, 0, 180});
    w.steps(1);
    EXPECT_EQ(pointerRec->count("Pointer:exit2d:Seg2"), 1);
    EXPECT_EQ(wheelRec->count("Wheel:exit2d:Pointer"), 1);
    // Back in, then disabled: no exit.
    wheel->transform().setEulerAngles({0, 0, 0});
    w.steps(1);
    EXPECT_EQ(pointerRec->count("Pointer:enter2d:Seg2"), 2);
    dot->setEnabled(false);
    w.steps(2);
    EXPECT_EQ(pointerRec->count("Pointer:exit2d:Seg2"), 1);
}

}  // namespace

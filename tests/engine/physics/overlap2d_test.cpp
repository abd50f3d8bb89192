// 2D overlaps among box and circle colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;
using physics_test::Recorder;

namespace {

// Places one pair of colliders per case in a fresh world, steps once and checks whether A was told
// that B entered. Neither object has a 2D body, so colliders alone are enough for a 2D overlap.
// The table runs with both ways of finding pairs, which must agree on exact contact and on NaN
// positions too.
TEST(Overlap2D, ShapePairs) {
    struct Case {
        const char* what;
        bool aCircle;
        Vec2 aPos;
        float aTurn;  // degrees about Z
        // Scale widens the shape: the 2 wide box at scale 2 has a half width of 2, which with B's
        // 0.5 reaches 2.5 and so meets B at 2.4. The circle at scale 3 along X reaches 0.5 * 3 +
        // 0.5 = 2, past B at 1.9.
        Vec3 aScale;
        bool bCircle;
        Vec2 bPos;
        // Exact contact counts as overlap, so half widths 1 + 0.5 meet B at 1.5 but not at 1.6. A
        // circle is measured to the nearest point of the box: with B at (0.9, 0.9) that is the
        // corner (0.4, 0.4), about 0.57 away and outside the radius of 0.5.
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
        {"boxes exactly edge to edge", false, {0, 0}, 0, {1, 1, 1}, false, {1.5f, 0}, true},
        {"turned box exactly corner to edge", false, {0, 0}, 90, {1, 1, 1}, false, {0, 1.5f}, true},
        {"box at no real place", false, {std::nanf(""), 0}, 0, {1, 1, 1}, false, {0, 0}, false},
        {"circle at no real place", true, {0, std::nanf("")}, 0, {1, 1, 1}, false, {0, 0}, false},
    };
    for (bool broad : {true, false})
        for (const Case& c : cases) {
            PhysicsWorld w;
            w.physics().setOverlapBroadPhase(broad);
            auto* a = w.object("A", {c.aPos.x, c.aPos.y, 0});
            // At 90 degrees the 2 x 1 box reaches 0.5 along X and 1 along Y, so B is missed at X
            // 1.45 and met at Y 1.45.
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
            EXPECT_EQ(rec->count("A:enter2d:B"), c.overlap ? 1 : 0)
                << c.what << (broad ? "" : " (every pair)");
        }
}

// Checks who hears of an overlap when colliders sit on children of a body. The pointer is told of
// the segment it touches, the wheel hears through its body although it has no collider itself, and
// the two overlapping segments say nothing about each other.
TEST(Overlap2D, EnterStayExitToCollidersAndBodiesButNotWithinABody) {
    PhysicsWorld w;
    // A wheel with two segment markers under one 2D body, and a pointer above it.
    auto* wheel = w.object("Wheel", {0, 0, 0});
    wheel->addComponent<Rigidbody2D>();
    auto* wheelRec = wheel->addComponent<Recorder>();
    // Seg1 covers Y 0.75 to 1.25, below the pointer's circle, whose lowest point is 1.3.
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
    // After half a turn Seg2 lies at Y -1.2, far from the circle at 1.4; the exit is sent by this
    // step, not by the turn itself.
    w.steps(1);
    EXPECT_EQ(pointerRec->count("Pointer:exit2d:Seg2"), 1);
    EXPECT_EQ(wheelRec->count("Wheel:exit2d:Pointer"), 1);
    // Back in, then disabled: no exit.
    wheel->transform().setEulerAngles({0, 0, 0});
    w.steps(1);
    EXPECT_EQ(pointerRec->count("Pointer:enter2d:Seg2"), 2);
    dot->setEnabled(false);
    w.steps(2);
    // The one exit counted is from the half turn, so an exit sent on disabling would make it 2.
    EXPECT_EQ(pointerRec->count("Pointer:exit2d:Seg2"), 1);
}

// The sorted check must report exactly what testing every pair reports: the same notifications in the
// same order, over a crowd that moves, turns, grows, shares bodies and switches off.
TEST(Overlap2D, BroadPhaseAgreesWithEveryPair) {
    auto run = [](bool broad) {
        PhysicsWorld w;
        w.physics().setOverlapBroadPhase(broad);
        // Both runs start from the same seed and draw in the same sequence, so they build and move
        // the same crowd. A draw that depended on broad would make the logs differ for that reason
        // alone.
        uint32_t seed = 7;
        auto rnd = [&] {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1, exact
            // in a float.
            return float(seed >> 8) / float(1 << 24);
        };
        std::vector<SceneObject*> items;
        std::vector<Recorder*> recs;
        SceneObject* group = nullptr;
        for (int i = 0; i < 300; ++i) {
            // Every tenth starts a 2D body its next two join.
            SceneObject* parent = i % 10 == 1 || i % 10 == 2 ? group : nullptr;
            auto* o = w.object("I" + std::to_string(i), {rnd() * 100, rnd() * 60, 0}, parent);
            if (parent) o->transform().setLocalPosition({rnd() * 4 - 2, rnd() * 4 - 2, 0});
            if (i % 10 == 0) {
                o->addComponent<Rigidbody2D>();
                group = o;
            }
            o->transform().setEulerAngles({0, 0, rnd() * 360});
            o->transform().setLocalScale({0.5f + rnd(), 0.5f + rnd(), 1});
            if (i % 3 == 0)
                o->addComponent<CircleCollider2D>()->radius = 0.5f + rnd() * 2;
            else
                o->addComponent<BoxCollider2D>()->size = {1 + rnd() * 4, 0.2f + rnd() * 3};
            items.push_back(o);
            recs.push_back(o->addComponent<Recorder>());
        }
        for (int step = 0; step < 40; ++step) {
            for (size_t i = 0; i < items.size(); ++i) {
                if (i % 4 == size_t(step) % 4) {
                    Vec3 p = items[i]->transform().localPosition();
                    items[i]->transform().setLocalPosition(p + Vec3(rnd() * 3 - 1.5f, rnd() * 3 - 1.5f, 0));
                }
                if (i % 7 == size_t(step) % 7) items[i]->transform().setEulerAngles({0, 0, rnd() * 360});
                // Flips a collider when the step matches its index modulo 31: item 0 goes off at
                // step 0 and back on at step 31, while item 20 flips once in the 40 steps.
                if (i % 31 == size_t(step) % 31)
                    items[i]->getComponent<Collider2D>()->setEnabled(
                        !items[i]->getComponent<Collider2D>()->enabled());
            }
            w.steps(1);
        }
        std::vector<std::string> log;
        // Joins the notes object by object, so the comparison covers the order within each
        // recorder but not the order between two of them.
        for (Recorder* r : recs) log.insert(log.end(), r->seen.begin(), r->seen.end());
        return log;
    };
    const std::vector<std::string> sorted = run(true);
    const std::vector<std::string> every = run(false);
    EXPECT_EQ(sorted, every);
    // A crowd that really overlaps, parts and meets again.
    auto count = [&](const char* ev) {
        return std::count_if(every.begin(), every.end(), [&](const std::string& s) {
            return s.find(std::string(":") + ev + ":") != std::string::npos;
        });
    };
    // Two empty logs would also be equal, so these lower bounds make sure the comparison had
    // something to compare.
    EXPECT_GT(count("enter2d"), 100);
    EXPECT_GT(count("stay2d"), 100);
    EXPECT_GT(count("exit2d"), 50);
}

}  // namespace

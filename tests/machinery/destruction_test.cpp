// Breakable targets and shattering meshes: the hit power rule, the broken version, the task count and
// bar, and the named triangle pieces that fly apart and vanish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/physics/physics_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/image.hpp"
#include "machinery/ball_hit.hpp"
#include "machinery/destructible_object.hpp"
#include "machinery/ui_input_controls.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

// Counts the captured lines that contain the text, because finding one match would not show that a
// second hit was reported too.
size_t linesWith(const engine::CaptureSink& logs, std::string_view part) {
    return static_cast<size_t>(std::count_if(logs.lines().begin(), logs.lines().end(), [&](const auto& l) {
        return l.text.find(part) != std::string::npos;
    }));
}

struct Breakables : ::testing::Test {
    // Three tasks to begin with, so one counted break leaves 2 and a break counted twice would
    // leave 1.
    work_test::WorkWorld s{3};
    engine::Image* fill = nullptr;
    engine::SceneObject* bar = nullptr;

    // Gives the break something to report to: a controls object whose panel holds a bar and its
    // fill image, reached through the world's _UIController reference. Tests read the share
    // straight from the fill image.
    void SetUp() override {
        engine::SceneObject* controls = s.rt().createObject("Controls");
        auto* ui = controls->addComponent<UIInputControls>();
        bar = s.rt().createObject("TaskBar", &controls->transform());
        fill = bar->addComponent<engine::Image>();
        ui->TaskBar = bar;
        ui->FillImage = fill;
        s.refs->_UIController = controls;
    }
    // A static wall with a box collider and a hidden broken version of loose bricks.
    BallHit* wall(const char* name, Vec3 at) {
        engine::SceneObject* o = s.rt().createObject(name);
        o->transform().setPosition(at);
        o->addComponent<engine::BoxCollider>()->setSize({4, 2, 0.5f});
        o->addComponent<engine::MeshFilter>()->primitive = "box";
        o->addComponent<engine::MeshRenderer>();
        // Must stay the wall's first child, since the hit power test looks it up as child(0).
        engine::SceneObject* broken = s.rt().createObject("Broken", &o->transform());
        broken->setActive(false);
        // Added last, when the collider, the renderer and the broken child are in place: a target
        // prepares its broken version's pieces as it is added, so a child made later would be
        // missed.
        return o->addComponent<BallHit>();
    }
    // A wrecker with a body; `tag` decides whether it may break things.
    engine::SceneObject* wrecker(const char* tag, Vec3 at) {
        engine::SceneObject* o = s.rt().createObject("Ball");
        o->setTag(tag);
        o->transform().setPosition(at);
        o->addComponent<engine::SphereCollider>();
        o->addComponent<engine::RigidBody>();
        return o;
    }
    // A contact of the wrecker's collider moving at `speed` into the target.
    static engine::Collision hitBy(engine::SceneObject* w, float speed) {
        // Filled in by hand so a test can call onCollisionEnter directly with an exact speed and
        // no physics step. The velocity lies along one axis, so its length is the speed itself:
        // 3.5 in gives 3.5 in the log.
        engine::Collision c;
        c.collider = w->getComponent<engine::Collider>();
        c.rigidbody = w->getComponent<engine::RigidBody>();
        c.relativeVelocity = Vec3(0, 0, speed);
        return c;
    }
};

TEST_F(Breakables, OnlyAHitAboveThreeFromAWreckerBreaksTheTarget) {
    // The limit is strict: 3.0 is reported but breaks nothing, while 3.5 breaks. The untagged hit
    // at 9 is well over the limit and still leaves no log line, so the tag decides before any
    // power is reported.
    const struct {
        const char* tag;
        float speed;
        bool breaks;
        const char* logged;  // "" when nothing is logged
    } cases[] = {
        {"destroy", 2.5f, false, "Hit Power : 2.5"},
        {"destroy", 3.0f, false, "Hit Power : 3"},
        {"destroy", 3.5f, true, "Hit Power : 3.5"},
        {"Untagged", 9.0f, false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "Wall" + std::to_string(n);
        // The name is built before n goes up, so Wall0 stands at x = 0, Wall1 at 10, and so on,
        // each clear of the others.
        BallHit* target = wall(name.c_str(), {10.0f * static_cast<float>(n++), 0, 0});
        engine::SceneObject* w = wrecker(c.tag, {0, 10, 0});
        // Without this, the power lines of earlier cases would still be there and fail the
        // untagged case, which expects none.
        s.w.logs().clear();
        target->onCollisionEnter(hitBy(w, c.speed));
        EXPECT_EQ(target->isDestroyed(), c.breaks) << c.speed << " " << c.tag;
        if (*c.logged)
            EXPECT_TRUE(s.logged(c.logged)) << c.logged;
        else
            EXPECT_FALSE(s.logged("Hit Power")) << c.tag;
        engine::SceneObject& o = target->object();
        // The swap happens as a whole or not at all: the broken child comes on exactly when the
        // wall's own renderer and collider go off.
        EXPECT_EQ(o.transform().child(0)->object().activeSelf(), c.breaks);
        EXPECT_EQ(o.getComponent<engine::MeshRenderer>()->enabled(), !c.breaks);
        EXPECT_EQ(o.getComponent<engine::BoxCollider>()->enabled(), !c.breaks);
    }
    // Of the four cases only the 3.5 hit breaks its wall, so 3 - 1 = 2.
    EXPECT_EQ(s.tasksLeft(), 2);
}

TEST_F(Breakables, ManyCollidersInOneStepBreakAndCountOnce) {
    BallHit* target = wall("Wall", {0, 0, 0});
    engine::SceneObject* w = wrecker("destroy", {0, 10, 0});
    // A second collider of the same wrecker, reaching the wall in the same step.
    engine::SceneObject* arm = s.rt().createObject("Arm", &w->transform());
    arm->setTag("destroy");
    arm->addComponent<engine::BoxCollider>();
    engine::Collision first = hitBy(w, 6), second = hitBy(w, 6);
    // Same body and same speed, but another collider, as when two parts of one machine touch the
    // wall together. The second contact must neither take another task nor log another line.
    second.collider = arm->getComponent<engine::Collider>();
    target->onCollisionEnter(first);
    target->onCollisionEnter(second);
    EXPECT_EQ(s.tasksLeft(), 2);
    EXPECT_EQ(linesWith(s.w.logs(), "Hit Power : 6"), 1u);
}

TEST_F(Breakables, TheBarShowsTheShareBeforeEachBreakAndTheTargetGoesAfterThreeSeconds) {
    engine::SceneObject* w = wrecker("destroy", {0, 10, 0});
    // The bar is filled from the tasks done before the current break: 0/3, 1/3, then 2/3. It
    // therefore stands at 2/3 when the last break has already brought the tasks left to 0.
    const float expected[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f};
    // Held as Ref because the walls are destroyed during the test; a Ref then tests false, where a
    // raw pointer would dangle.
    std::vector<engine::Ref<engine::SceneObject>> walls;
    for (int i = 0; i < 3; ++i) {
        BallHit* target = wall("Wall", {10.0f * static_cast<float>(i), 0, 0});
        walls.emplace_back(&target->object());
        target->onCollisionEnter(hitBy(w, 5));
        EXPECT_NEAR(fill->fillAmount, expected[i], 1e-5f) << i;
        EXPECT_EQ(s.tasksLeft(), 2 - i);
    }
    // No time passes between the three breaks, so all the walls are due together: still there at
    // 2.9 s, gone by 3.1 s.
    s.w.run(2.9);
    EXPECT_TRUE(walls[0]);
    s.w.run(0.2);
    for (auto& o : walls) EXPECT_FALSE(o);
}

TEST_F(Breakables, AThrownWreckerBreaksTheWallOnceThroughThePhysics) {
    BallHit* target = wall("Wall", {0, 1, 0});
    // With no gravity the ball keeps its height of 1 and flies straight at the wall. It has at
    // most 2.75 to cover to the near face, which at 8 per second takes under 0.35 s of the 1 s
    // run.
    engine::physics::of(*target)->setGravity({0, 0, 0});
    engine::SceneObject* w = wrecker("destroy", {0, 1, -3});
    w->getComponent<engine::RigidBody>()->setVelocity({0, 0, 8});
    s.w.run(1.0);
    EXPECT_TRUE(target->isDestroyed());
    EXPECT_EQ(s.tasksLeft(), 2);
    // Matches the prefix without a number, since the power here comes from the physics and not
    // from the test.
    EXPECT_EQ(linesWith(s.w.logs(), "Hit Power : "), 1u);
}

TEST_F(Breakables, AWreckerWithoutABodyIsSkippedWithAnError) {
    BallHit* target = wall("Wall", {0, 0, 0});
    engine::SceneObject* w = s.rt().createObject("Crane");
    w->setTag("destroy");
    // The contact gets no rigid body. Its tag is right and its speed of 9 is far above 3, so the
    // missing body is the only thing that can hold the break back.
    engine::Collision c;
    c.collider = w->addComponent<engine::BoxCollider>();
    c.relativeVelocity = Vec3(0, 0, 9);
    target->onCollisionEnter(c);
    EXPECT_FALSE(target->isDestroyed());
    EXPECT_TRUE(s.logged("BallHit on Wall: the wrecker Crane has no rigid body"));
}

// Picks pieces by the start of their name. Hidden pieces are not found, so an empty result means
// that none is showing, not that none exists; tests that care about the difference compare
// objectCount as well.
std::vector<engine::SceneObject*> pieces(engine::Runtime& rt) {
    std::vector<engine::MeshFilter*> filters;
    rt.findObjectsOfType(filters);
    std::vector<engine::SceneObject*> out;
    for (auto* f : filters)
        if (f->name().rfind("Triangle ", 0) == 0) out.push_back(&f->object());
    return out;
}

TEST_F(Breakables, ABoxShattersIntoTwelveNamedTwoSidedPiecesThatFlyAndVanish) {
    engine::SceneObject* box = s.rt().createObject("Crate");
    box->transform().setPosition({2, 1, 3});
    box->addComponent<engine::MeshFilter>()->primitive = "box";
    box->addComponent<engine::MeshRenderer>();
    box->addComponent<engine::BoxCollider>();
    box->addComponent<DestructibleObject>();
    // The crate is destroyed later in the test, so its end is checked through this Ref; the raw
    // pointer is used only before that.
    engine::Ref<engine::SceneObject> ref(box);
    s.w.step();  // start: with no skinned renderer the split waits one frame
    EXPECT_TRUE(pieces(s.rt()).empty());
    s.w.step();
    auto ps = pieces(s.rt());
    // A box has six faces of two triangles each.
    ASSERT_EQ(ps.size(), 12u);
    std::set<std::string> names;
    for (auto* p : ps) {
        names.insert(p->name());
        EXPECT_EQ(p->transform().position(), Vec3(2, 1, 3));
        auto m = p->getComponent<engine::MeshFilter>()->sharedMesh();
        ASSERT_EQ(m->vertexCount(), 3);
        // The same three corners are listed in both windings, so the piece can be seen from either
        // side as it tumbles.
        EXPECT_EQ(m->triangles(0), (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));
        EXPECT_TRUE(p->getComponent<engine::BoxCollider>());
        EXPECT_TRUE(p->getComponent<engine::RigidBody>());
    }
    // Twelve pieces that cover the names 0 to 11 leave no room for a duplicate or a gap.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(names.count("Triangle " + std::to_string(i))) << i;
    EXPECT_FALSE(box->getComponent<engine::MeshRenderer>()->enabled());
    EXPECT_FALSE(box->getComponent<engine::BoxCollider>()->enabled());

    s.w.run(0.5);
    float spread = 0;
    for (auto* p : pieces(s.rt()))
        spread = std::max(spread, glm::distance(p->transform().position(), Vec3(2, 1, 3)));
    EXPECT_GT(spread, 0.5f);  // blown apart
    s.w.run(0.6);
    EXPECT_FALSE(ref);  // the object goes a second after the split
    s.w.run(3.8);       // 4.9 s after the split: every piece still there
    EXPECT_EQ(pieces(s.rt()).size(), 12u);
    // 0.5 + 0.6 + 3.8 + 5.3 puts this 10.2 s after the split, by when the last piece has gone. The
    // pieces outlive their crate by seconds, so they must not depend on it.
    s.w.run(5.3);
    EXPECT_TRUE(pieces(s.rt()).empty());
}

// A target's pieces are made, hidden, as it joins the level: its break then shows them and builds none.
TEST_F(Breakables, ATargetsPiecesAreMadeAsItLoadsAndItsBreakBuildsNone) {
    engine::SceneObject* o = s.rt().createObject("Wall");
    o->addComponent<engine::BoxCollider>()->setSize({4, 2, 0.5f});
    engine::SceneObject* broken = s.rt().createObject("Broken", &o->transform());
    // Switched off before it gets its DestructibleObject, so that the shatter waits for the break
    // to switch it on.
    broken->setActive(false);
    broken->addComponent<engine::MeshFilter>()->primitive = "box";
    broken->addComponent<engine::MeshRenderer>();
    broken->addComponent<DestructibleObject>();
    // Taken just before BallHit is added, so the difference is what adding it creates.
    const size_t before = s.rt().objectCount();
    BallHit* target = o->addComponent<BallHit>();
    EXPECT_EQ(s.rt().objectCount(), before + 12);  // a box's twelve triangles
    EXPECT_TRUE(pieces(s.rt()).empty());           // hidden until the break
    engine::SceneObject* ball = wrecker("destroy", {0, 0, -2});
    // Counted after the ball is made, so that the break alone could change the number. The three
    // frames that follow leave time for the split, which waits a frame after the start.
    const size_t ready = s.rt().objectCount();
    target->onCollisionEnter(hitBy(ball, 6));
    s.w.frames(3);
    EXPECT_EQ(pieces(s.rt()).size(), 12u);
    EXPECT_EQ(s.rt().objectCount(), ready);
}

// A second break after the first one's pieces have gone takes those pieces again: no new objects, and
// each piece is the new triangle, from the new place, flying again.
TEST_F(Breakables, PiecesThatHaveGoneAreTakenAgainByTheNextShatter) {
    auto crate = [&](Vec3 at, Vec3 size) {
        engine::SceneObject* o = s.rt().createObject("Crate");
        o->transform().setPosition(at);
        auto* f = o->addComponent<engine::MeshFilter>();
        f->primitive = "box";
        f->size = size;
        o->addComponent<engine::MeshRenderer>();
        o->addComponent<DestructibleObject>();
    };
    crate({2, 1, 3}, {1, 1, 1});
    s.w.run(11);  // shattered, and every piece gone
    ASSERT_TRUE(pieces(s.rt()).empty());
    // The first crate is gone by now, but its twelve pieces are kept hidden and still count.
    // Building new ones would therefore show up below as 13 more objects instead of 1.
    const size_t objects = s.rt().objectCount();

    crate({-4, 2, 0}, {2, 0.5f, 1});
    s.w.step();
    s.w.step();
    auto ps = pieces(s.rt());
    ASSERT_EQ(ps.size(), 12u);
    EXPECT_EQ(s.rt().objectCount(), objects + 1);  // only the new crate
    std::set<std::string> names;
    for (auto* p : ps) {
        names.insert(p->name());
        EXPECT_EQ(p->transform().position(), Vec3(-4, 2, 0));
        auto m = p->getComponent<engine::MeshFilter>()->sharedMesh();
        ASSERT_EQ(m->vertexCount(), 3);
        EXPECT_EQ(m->triangles(0), (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));
        // Corners are in the piece's own space, half the box size from its centre: a size of {2,
        // 0.5, 1} gives 1 and 0.25. A mesh left over from the first crate, a unit cube, would give
        // 0.5 for both.
        for (Vec3 v : m->vertices()) {  // a corner of the new, flatter box
            EXPECT_FLOAT_EQ(std::fabs(v.x), 1.0f);
            EXPECT_FLOAT_EQ(std::fabs(v.y), 0.25f);
        }
    }
    EXPECT_EQ(names.size(), 12u);
    s.w.run(0.5);
    float spread = 0;
    for (auto* p : pieces(s.rt()))
        spread = std::max(spread, glm::distance(p->transform().position(), Vec3(-4, 2, 0)));
    // A piece taken again must also be thrown again; one that was only moved to the new place and
    // shown would stay near it.
    EXPECT_GT(spread, 0.5f);
}

TEST_F(Breakables, AShatterWithoutAMeshIsSkippedWithAnError) {
    engine::SceneObject* o = s.rt().createObject("Ghost");
    o->addComponent<DestructibleObject>();
    // Enough frames for the start and the one-frame wait before the split, so the error has had
    // its chance to appear.
    s.w.frames(3);
    EXPECT_TRUE(s.logged("DestructibleObject on Ghost: no mesh to shatter"));
    EXPECT_TRUE(pieces(s.rt()).empty());
}

}  // namespace

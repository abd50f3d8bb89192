// A height field takes its heights from whatever height map its object carries, not only a terrain's.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/height_map.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;

namespace {

// The height a ray straight down from 10 m up, over `p`, first meets something at; -100 when it meets
// nothing.
float groundBelow(PhysicsWorld& w, Vec3 p) {
    RaycastHit hit;
    return w.physics().raycast({p.x, 10, p.z}, {0, -1, 0}, hit) ? hit.point.y : -100.0f;
}

struct Hill : Component, HeightMapSource {
    HeightMap map;
    const HeightMap& heightMap() const override { return map; }
    Vec3 heightMapSize() const override { return {4, 2, 4}; }
};

TEST(HeightField, FollowsAnyHeightMapOnItsObjectAndItsEdits) {
    PhysicsWorld w;
    SceneObject* o = w.object("Hill", {0, 0, 0});
    auto* hill = o->addComponent<Hill>();
    hill->map.resize(3, 0.0f);
    auto* field = o->addComponent<HeightFieldCollider>();
    w.steps(1);
    EXPECT_EQ(field->samplesX(), 3);
    EXPECT_NEAR(field->sampleHeight(2, 2), 0.0f, 1e-5);

    ASSERT_TRUE(hill->map.set(1, 1, 1, 1, {1.0f}));  // the middle sample up to the full 2 m
    w.steps(1);
    EXPECT_NEAR(field->sampleHeight(2, 2), 2.0f, 1e-4);
    RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({2, 10, 2}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 0.05f);
    EXPECT_EQ(hit.collider, field);
}

// Which samples changed since a version: one rectangle over the edits, or "read it all" once that is
// no longer known.
TEST(HeightMapEdits, TheRegionChangedSinceAVersion) {
    HeightMap map;
    map.resize(8, 0.0f);
    const uint64_t start = map.version();
    int x0, z0, x1, z1;
    ASSERT_TRUE(map.changedSince(start, x0, z0, x1, z1));
    EXPECT_GT(x0, x1);  // nothing yet

    ASSERT_TRUE(map.set(1, 2, 2, 1, {0.5f, 0.5f}));
    const uint64_t afterFirst = map.version();
    ASSERT_TRUE(map.set(5, 4, 1, 3, {1, 1, 1}));
    ASSERT_TRUE(map.changedSince(start, x0, z0, x1, z1));
    EXPECT_EQ(std::vector<int>({x0, z0, x1, z1}), std::vector<int>({1, 2, 5, 6}));
    ASSERT_TRUE(map.changedSince(afterFirst, x0, z0, x1, z1));
    EXPECT_EQ(std::vector<int>({x0, z0, x1, z1}), std::vector<int>({5, 4, 5, 6}));
    EXPECT_FALSE(map.set(7, 7, 2, 2, {1, 1, 1, 1}));  // refused edits change nothing
    ASSERT_TRUE(map.changedSince(afterFirst, x0, z0, x1, z1));
    EXPECT_EQ(x1, 5);

    const uint64_t beforeMany = map.version();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(map.set(i % 8, 0, 1, 1, {0.1f}));
    EXPECT_FALSE(map.changedSince(beforeMany, x0, z0, x1, z1));  // more edits than are kept
    EXPECT_TRUE(map.changedSince(map.version() - 3, x0, z0, x1, z1));

    const uint64_t beforeResize = map.version();
    map.resize(4, 0.0f);
    EXPECT_FALSE(map.changedSince(beforeResize, x0, z0, x1, z1));
    EXPECT_TRUE(map.changedSince(map.version(), x0, z0, x1, z1));
}

// Edits of a height map patch the physics' field where they are: the same shape, the new heights, also
// after more edits in one step than the map remembers. Heights of its own past the built range build a
// new shape.
TEST(HeightField, EditsArePatchedIntoTheShapeItAlreadyHas) {
    PhysicsWorld w;
    SceneObject* o = w.object("Hill", {0, 0, 0});
    auto* hill = o->addComponent<Hill>();
    hill->map.resize(5, 0.5f);
    o->addComponent<HeightFieldCollider>();
    w.steps(1);
    const uint64_t built = w.physics().shapeBuildCount();
    auto heightAt = [&](float x, float z) { return groundBelow(w, {x, 0, z}); };
    EXPECT_NEAR(heightAt(2, 2), 1.0f, 0.02f);

    ASSERT_TRUE(hill->map.set(2, 2, 1, 1, {0.0f}));  // a dent in the middle, 1 m deep
    w.steps(1);
    EXPECT_NEAR(heightAt(2, 2), 0.0f, 0.02f);
    EXPECT_NEAR(heightAt(0, 0), 1.0f, 0.02f);
    EXPECT_EQ(w.physics().shapeBuildCount(), built);

    for (int i = 0; i < 40; ++i) ASSERT_TRUE(hill->map.set(i % 5, 3, 1, 1, {1.0f}));  // a ridge at z = 3 m
    w.steps(1);
    EXPECT_NEAR(heightAt(1, 3), 2.0f, 0.02f);
    EXPECT_NEAR(heightAt(2, 2), 0.0f, 0.02f);
    EXPECT_EQ(w.physics().shapeBuildCount(), built);

    // Heights of its own: 3 of a 2 m field is past the range it was built for.
    SceneObject* own = w.object("Mound", {10, 0, 0});
    auto* mound = own->addComponent<HeightFieldCollider>();
    std::vector<float> flat(9, 0.5f);
    mound->setHeights(flat, 3, 3, {4, 2, 4});
    w.steps(1);
    flat[4] = 3.0f;
    const uint64_t beforeMound = w.physics().shapeBuildCount();
    mound->setHeightsRegion(flat, 1, 1, 1, 1);
    w.steps(1);
    EXPECT_NEAR(heightAt(12, 2), 6.0f, 0.05f);
    EXPECT_EQ(w.physics().shapeBuildCount(), beforeMound + 1);
}

// Debris meets a height field by the surface under its box's corners and face centres, not by
// Bullet's test against every triangle: a piece comes to rest where a plain body does, on rolling,
// turned ground, in either half of a cell, and still reports the touch. A thin plate falling fast (a
// shatter piece) stays on the ground, where Bullet's own test lets it pass through now and then.
TEST(HeightField, DebrisComesToRestWhereAPlainBodyDoes) {
    PhysicsWorld w;
    const Quat turn = angleAxis(30.0f, {0, 1, 0});
    std::vector<float> rolling(81);
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x)
            rolling[size_t(z * 9 + x)] = 0.3f + 0.15f * std::sin(0.9f * float(x)) * std::cos(0.7f * float(z));
    auto field = [&](const std::string& name, Vec3 at) {
        SceneObject* o = w.object(name, at);
        o->transform().setRotation(turn);
        o->addComponent<HeightFieldCollider>()->setHeights(rolling, 9, 9, {8, 2, 8});
    };
    const Vec3 debrisGround{0, 0, 0}, plainGround{30, 0, 0};
    field("Rolling", debrisGround);
    field("Twin", plainGround);
    w.steps(1);
    auto groundAt = [&](Vec3 p) { return groundBelow(w, p); };
    // Spots in the field's own frame: low and high halves of cells, one on a diagonal.
    const std::vector<Vec3> spots = {{1.3f, 0, 1.2f}, {2.8f, 0, 4.9f}, {5.5f, 0, 2.5f}, {6.9f, 0, 6.7f}};
    struct Drop {
        RigidBody *piece, *plain;
    };
    std::vector<Drop> drops;
    for (size_t i = 0; i < spots.size(); ++i) {
        const Vec3 a = debrisGround + turn * spots[i], b = plainGround + turn * spots[i];
        const float ground = groundAt(a);
        const Quat tilt = angleAxis(3.0f * float(i), {1, 0, 1});
        auto drop = [&](const std::string& name, Vec3 at) {
            BoxCollider* box = w.box(name, {at.x, ground + 0.4f, at.z}, {0.4f, 0.25f, 0.4f});
            box->transform().setRotation(tilt);
            return w.body(&box->object());
        };
        drops.push_back({drop("Piece" + std::to_string(i), a), drop("Plain" + std::to_string(i), b)});
        drops.back().piece->setDebris(true);
    }
    const Vec3 plateAt = debrisGround + turn * Vec3(4, 0, 4);
    const float plateGround = groundAt(plateAt);
    BoxCollider* plate = w.box("Plate", plateAt + Vec3(0, 4, 0), {0.6f, 0.02f, 0.6f});
    RigidBody* plateBody = w.body(&plate->object());
    plateBody->setDebris(true);
    plateBody->setVelocity({0, -6, 0});
    auto* seen = drops[0].piece->object().addComponent<physics_test::Recorder>();
    w.steps(200);
    const float plateY = plate->transform().position().y;
    // How high each body rests over the ground under where it came to rest (they slide a little).
    std::vector<std::pair<Vec3, Vec3>> rest;
    for (const Drop& d : drops) {
        rest.emplace_back(d.piece->transform().position(), d.plain->transform().position());
        d.piece->object().setActive(false);
        d.plain->object().setActive(false);
    }
    w.steps(1);
    for (size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(drops[i].piece->object().name());
        const auto [piece, plain] = rest[i];
        const float over = piece.y - groundAt(piece);
        EXPECT_NEAR(over, plain.y - groundAt(plain), 0.02f);
        EXPECT_GT(over, 0.05f);  // on the ground, not in it (half its height is 0.125 m)
        EXPECT_LT(over, 0.2f);   // nor above it
    }
    EXPECT_NEAR(plateY, plateGround, 0.1f);
    EXPECT_EQ(seen->count("Piece0:center:Rolling"), 1);
}

}  // namespace

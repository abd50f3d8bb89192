// Ray casts and overlap tests.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;

namespace {

// Ground, a trigger above it, a tagged child collider of a body, a mesh ramp and a height field.
struct QueryScene {
    PhysicsWorld w;
    BoxCollider *ground, *zone, *arm, *wall;
    MeshCollider* ramp;
    HeightFieldCollider* hill;
    QueryScene() {
        ground = w.ground();
        ground->object().setTag("ground");
        zone = w.box("Zone", {0, 2, 0}, {4, 2, 4}, true);
        auto* machine = w.object("Machine", {10, 3, 0});
        // Gravity is off so that the machine stays at Y 3 and the bucket's top at 3.5, whatever
        // number of steps a test runs.
        w.body(machine, 100, false);
        arm = w.box("Bucket", {0, 0, 2}, {1, 1, 1}, false, machine);
        arm->object().setTag("mouth");
        wall = w.box("Wall", {0, 2, 20}, {10, 4, 1});
        // A single triangle 2 m up, facing up, centred on (-10, 2, 0).
        auto* r = w.object("Ramp", {-10, 2, 0});
        ramp = r->addComponent<MeshCollider>();
        // The vertex order makes the upper side the front face, and the ray cast from below relies
        // on that to miss.
        ramp->setMesh({{-2, 0, -2}, {0, 0, 3}, {2, 0, -2}}, {0, 1, 2});
        // 3 x 3 samples over 4 x 4 m, peak of 3 m in the middle, from (20, 0, -2).
        auto* f = w.object("Hill", {20, 0, -2});
        hill = f->addComponent<HeightFieldCollider>();
        // Samples are fractions of the 3 m height and lie 4 / (3 - 1) = 2 m apart, so the middle
        // one puts the peak at X 22, Z 0.
        hill->setHeights({0, 0, 0, 0, 1, 0, 0, 0, 0}, 3, 3, {4, 3, 4});
        w.steps(1);
    }
};

// Casts one ray per row and checks the object hit, its tag, the distance and, where given, the
// normal. The distances follow from the scene: the bucket's top is at 3 + 0.5, so a ray from Y 10
// travels 6.5. Half way up to the hill's 3 m peak the surface is at 1.5, which gives 8.5.
TEST(Raycast, CasesAgainstTheScene) {
    QueryScene s;
    struct Case {
        const char* what;
        Vec3 origin, dir;
        float maxDistance;
        const char* hitName;  // nullptr: no hit
        const char* tag;
        float distance;
        // A zero vector means the normal is not checked, as for the hill.
        Vec3 normal;
    };
    const Case cases[] = {
        {"down through a trigger to the ground",
         {0, 10, 0},
         {0, -1, 0},
         kUnlimited,
         "Ground",
         "ground",
         10,
         {0, 1, 0}},
        {"unnormalised direction", {0, 10, 0}, {0, -5, 0}, kUnlimited, "Ground", "ground", 10, {0, 1, 0}},
        {"too short", {0, 10, 0}, {0, -1, 0}, 9.5f, nullptr, nullptr, 0, {}},
        {"child collider of a body, by tag",
         {10, 10, 2},
         {0, -1, 0},
         kUnlimited,
         "Bucket",
         "mouth",
         6.5f,
         {0, 1, 0}},
        {"starting inside the bucket skips it",
         {10, 3, 2},
         {0, -1, 0},
         kUnlimited,
         "Ground",
         "ground",
         3,
         {0, 1, 0}},
        {"starting inside the wall skips it", {0, 2, 20}, {0, 0, 1}, 50, nullptr, nullptr, 0, {}},
        {"sideways into the wall", {0, 2, 0}, {0, 0, 1}, kUnlimited, "Wall", "Untagged", 19.5f, {0, 0, -1}},
        {"mesh from above", {-10, 5, 0}, {0, -1, 0}, kUnlimited, "Ramp", "Untagged", 3, {0, 1, 0}},
        {"mesh back face from below is not hit", {-10, 1, 0}, {0, 1, 0}, 5, nullptr, nullptr, 0, {}},
        {"height field peak", {22, 10, 0}, {0, -1, 0}, kUnlimited, "Hill", "Untagged", 7, {}},
        {"height field slope half way", {21, 10, 0}, {0, -1, 0}, kUnlimited, "Hill", "Untagged", 8.5f, {}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = s.w.physics().raycast(c.origin, c.dir, hit, c.maxDistance);
        // Ends the test on a wrong hit or miss, because the checks below need a filled hit and a
        // non-null hitName.
        ASSERT_EQ(got, c.hitName != nullptr) << c.what << (got ? " hit " + hit.object().name() : "");
        if (!got) continue;
        EXPECT_EQ(hit.object().name(), c.hitName) << c.what;
        EXPECT_EQ(hit.tag(), c.tag) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 0.02f) << c.what;
        // Distance is measured along the unit direction, so a direction of length 5 still gives 10
        // for ground 10 m below.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * hit.distance)), 0, 1e-3f)
            << c.what;
        if (c.normal != Vec3(0)) {
            EXPECT_GT(glm::dot(hit.normal, c.normal), 0.99f) << c.what;
        }
    }
    RaycastHit hit;
    ASSERT_TRUE(s.w.physics().raycast({10, 10, 2}, {0, -1, 0}, hit));
    // The collider sits on a child object, yet the hit leads to the body on its parent, Machine.
    EXPECT_EQ(hit.rigidbody(), s.arm->attachedRigidbody());
}

TEST(Raycast, AllHitsNearestFirstWithoutTriggers) {
    QueryScene s;
    std::vector<RaycastHit> hits;
    s.w.physics().raycastAll({10, 10, 2}, {0, -1, 0}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object().name(), "Bucket");
    EXPECT_EQ(hits[1].object().name(), "Ground");
    // Reuses the vector, so a size of 1 also shows that the call replaced the two earlier hits.
    // This ray passes through Zone, which must not be listed.
    s.w.physics().raycastAll({0, 10, 0}, {0, -1, 0}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object().name(), "Ground");
}

TEST(Raycast, AnimatedChildColliderFollowsItsTransform) {
    QueryScene s;
    s.arm->transform().setLocalPosition({0, 0, -2});  // swing the bucket to the other side
    // The step carries the new local position into the simulation, taking the bucket from world Z
    // 2 to -2.
    s.w.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(s.w.physics().raycast({10, 10, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().name(), "Ground");
    ASSERT_TRUE(s.w.physics().raycast({10, 10, -2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().name(), "Bucket");
}

TEST(Overlap, SphereAndBox) {
    QueryScene s;
    auto names = [](const std::vector<Collider*>& v) {
        std::vector<std::string> n;
        for (auto* c : v) n.push_back(c->name());
        return n;
    };
    std::vector<Collider*> out;
    // The sphere spans Y 0.7 to 1.7, clear of the ground at 0 and inside the zone, which starts at
    // 1.
    s.w.physics().overlapSphere({0, 1.2f, 0}, 0.5f, out);
    EXPECT_EQ(names(out), std::vector<std::string>{"Zone"});
    s.w.physics().overlapSphere({0, 0.5f, 0}, 1, out);
    EXPECT_EQ(names(out), (std::vector<std::string>{"Ground", "Zone"}));
    s.w.physics().overlapSphere({0, 0.5f, 0}, 1, out, false);
    EXPECT_EQ(names(out), std::vector<std::string>{"Ground"});
    s.w.physics().overlapBox({10, 3, 2}, {0.2f, 0.2f, 0.2f}, Quat(1, 0, 0, 0), out);
    EXPECT_EQ(names(out), std::vector<std::string>{"Bucket"});
    // A thin box along Z reaches the bucket; turned across, it falls short.
    s.w.physics().overlapBox({10, 3, 2.9f}, {0.1f, 0.1f, 0.5f}, Quat(1, 0, 0, 0), out);
    EXPECT_EQ(names(out), std::vector<std::string>{"Bucket"});
    // The box is given in half extents: unturned it spans Z 2.4 to 3.4 and meets the bucket, which
    // ends at 2.5, while turned it spans 2.8 to 3.0.
    s.w.physics().overlapBox({10, 3, 2.9f}, {0.1f, 0.1f, 0.5f}, angleAxis(90, {0, 1, 0}), out);
    EXPECT_TRUE(out.empty());
    s.w.physics().overlapSphere({0, 50, 0}, 1, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace

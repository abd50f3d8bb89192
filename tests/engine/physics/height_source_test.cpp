// A height field takes its heights from whatever height map its object carries, not only a terrain's.
#include <gtest/gtest.h>

#include "engine/core/height_map.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;

namespace {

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

}  // namespace

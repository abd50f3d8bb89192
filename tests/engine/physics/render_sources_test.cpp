// Mesh colliders take their triangles from the object's mesh; height fields follow the object's terrain.
#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/terrain.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace {

using physics_test::PhysicsWorld;

// Checks that a MeshCollider given no mesh directly takes the one from the object's MeshFilter.
// The vertex and index counts are compared before any step runs, so the mesh has to be there
// without waiting for the simulation.
TEST(RenderSources, AMeshColliderTakesTheMeshOfItsObject) {
    PhysicsWorld w;
    auto* o = w.object("Block", {0, 0, 0});
    auto* filter = o->addComponent<engine::MeshFilter>();
    filter->setSharedMesh(engine::primitives::box({2, 2, 2}));
    auto* mc = o->addComponent<engine::MeshCollider>();
    EXPECT_EQ(mc->vertices().size(), filter->sharedMesh()->vertices().size());
    EXPECT_EQ(mc->indices().size(), filter->sharedMesh()->triangles(0).size());
    w.steps(1);
    engine::RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The 2 m cube is centred on the origin, so its top is at Y 1.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3);
}

TEST(RenderSources, AHeightFieldFollowsItsTerrainAndItsEdits) {
    PhysicsWorld w;
    auto* o = w.object("Patch", {0, 0, 0});
    o->setActive(false);  // set up as content would be, then woken
    auto* terrain = o->addComponent<engine::Terrain>();
    terrain->size = {10, 4, 10};
    // 11 samples over 10 m lie 10 / (11 - 1) = 1 m apart, so sample numbers equal metres.
    terrain->heightmapResolution = 11;
    terrain->initialHeight = 0.25f;
    auto* hf = o->addComponent<engine::HeightFieldCollider>();
    o->setActive(true);
    w.steps(1);
    engine::RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({5, 10, 5}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-2);  // 0.25 of 4 m

    std::vector<float> raised(3 * 3, 0.75f);
    ASSERT_TRUE(terrain->setHeights(4, 4, 3, 3, raised));  // samples 4..6 cover x, z in 4..6 m
    w.steps(2);
    ASSERT_TRUE(w.physics().raycast({5, 10, 5}, {0, -1, 0}, hit));
    // The edited samples are fractions of the height too: 0.75 * 4 = 3 m, and the ray and
    // sampleHeight must agree on it.
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-2);
    EXPECT_NEAR(hf->sampleHeight(5, 5), 3.0f, 1e-2);
}

}  // namespace

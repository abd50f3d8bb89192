// Springy meshes: pushes set vertices moving away from the point, springs bring them home and the mesh
// stops changing once settled; a tyre pushes into the mesh below it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "machinery/mesh_deformer.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

struct Springy : ::testing::Test {
    work_test::WorkWorld s;
    engine::SceneObject* mat = nullptr;
    MeshDeformer* def = nullptr;
    // A 4 x 4 m plane of 5 x 5 vertices (the centre one is index 12), placed away from the origin.
    void SetUp() override {
        mat = s.rt().createObject("Mat");
        mat->transform().setPosition({10, 0, 5});
        auto* f = mat->addComponent<engine::MeshFilter>();
        f->primitive = "plane";
        f->size = {4, 1, 4};
        f->divisions = 4;
        mat->addComponent<engine::MeshRenderer>();
        mat->addComponent<engine::BoxCollider>()->setSize({4, 0.1f, 4});
        def = mat->addComponent<MeshDeformer>();
        def->springForce = 20;
        def->damping = 5;
        s.w.step();
        ASSERT_TRUE(def->deformingMesh);
        ASSERT_EQ(def->originalVertices.size(), 25u);
    }
    Vec3 offset(size_t i) const { return def->displacedVertices[i] - def->originalVertices[i]; }
};

TEST_F(Springy, APushFromAboveDentsUnderThePointAndSpringsBack) {
    // Half a metre above the mat's centre, in world space.
    def->AddDeformingForce({10, 0.5f, 5}, 30);
    s.w.frames(5);
    const Vec3 centre = offset(12);
    EXPECT_LT(centre.y, -0.01f);      // pushed down, away from the point
    EXPECT_NEAR(centre.x, 0, 1e-5f);  // straight below it: no sideways push
    EXPECT_NEAR(centre.z, 0, 1e-5f);
    EXPECT_LT(std::fabs(offset(0).y), std::fabs(centre.y));  // a corner, farther off, moves less
    EXPECT_EQ(def->deformingMesh->vertices()[12], def->displacedVertices[12]);  // the mesh shows it

    s.w.run(6);
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(def->displacedVertices[i], def->originalVertices[i]) << i;
    const uint64_t v = def->deformingMesh->version();
    s.w.frames(10);
    EXPECT_EQ(def->deformingMesh->version(), v);  // settled: the mesh is left alone
}

TEST_F(Springy, APushRightOnAVertexLeavesThatVertexStillAndNothingNaN) {
    def->AddDeformingForce({10, 0, 5}, 30);  // exactly on the centre vertex
    s.w.frames(3);
    EXPECT_EQ(offset(12), Vec3(0.0f));
    for (size_t i = 0; i < 25; ++i) EXPECT_FALSE(std::isnan(def->displacedVertices[i].y)) << i;
    EXPECT_GT(glm::length(offset(13)), 0.0f);  // its neighbour is pushed outward
}

TEST_F(Springy, ATyreAboveTheMatPushesIntoItOnlyWhileItMayDeform) {
    for (bool can : {false, true}) {
        auto* tyre = s.rt().createObject("Tyre");
        tyre->transform().setPosition({10, 0.6f, 5});
        auto* in = tyre->addComponent<MeshDeformerInput>();
        in->candeform = can;
        in->force = 40;
        s.w.frames(3);
        EXPECT_EQ(offset(12).y < -1e-4f, can) << can;
        s.rt().destroy(tyre);
    }
}

}  // namespace

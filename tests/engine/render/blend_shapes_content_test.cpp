// Blend shapes described in content: added to the object's own mesh in order, a broken one named and
// left flat, and the skinned renderer showing the weights a component sets.
#include <gtest/gtest.h>

#include "engine/anim/blend_shape_weights.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/test_world.hpp"

namespace {

std::string offsets(int n, const char* each) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + each;
    return s + "]";
}

TEST(ContentBlendShapes, ShapesFromTemplatesDeformWhatTheRendererDraws) {
    const int verts = engine::primitives::box({2, 2, 2})->vertexCount();
    testing_support::TempDir assets;
    assets.write("scenes/build.json", R"({"scenes": []})");
    assets.write("templates/blob.json", R"({"name": "Blob", "components": [
        {"type": "MeshFilter", "primitive": "box", "size": [2, 2, 2], "blendShapes": [
            {"name": "flat", "scale": [1, 0.1, 1], "offset": [0, -0.5, 0]},
            {"name": "bad", "deltaVertices": [[0, 1, 0]]},
            {"name": "lift", "deltaVertices": )" +
                                            offsets(verts, "[0, 2, 0]") + R"(}]},
        {"type": "BlendShapeWeights", "weights": [50]},
        {"type": "SkinnedMeshRenderer"}]})");
    testing_support::TestWorld w(assets.path());
    engine::SceneObject* blob = w.rt().instantiate("blob");
    ASSERT_TRUE(blob);
    auto* filter = blob->getComponent<engine::MeshFilter>();
    auto* skin = blob->getComponent<engine::SkinnedMeshRenderer>();
    auto* weights = blob->getComponent<engine::BlendShapeWeights>();
    engine::MeshPtr mesh = filter->sharedMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->blendShapeCount(), 3);
    EXPECT_EQ(mesh->blendShapeIndex("flat"), 0);
    EXPECT_EQ(mesh->blendShapeIndex("lift"), 2);
    EXPECT_TRUE(w.logs().contains("MeshFilter on Blob: blend shape 'bad' has 1 offsets for"));

    struct Case {
        std::vector<float> weights;
        float minY, maxY;
    };
    const Case cases[] = {
        {{50}, -0.8f, 0.3f},          // half way to the squashed, lowered shape
        {{100}, -0.6f, -0.4f},        // all the way
        {{0, 100}, -1.0f, 1.0f},      // the broken shape moves nothing
        {{0, 0, 50}, 0.0f, 2.0f},     // per-vertex offsets
        {{100, 0, 100}, 1.4f, 1.6f},  // shapes add up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.weights));
        for (int i = 0; i < 3; ++i)
            weights->setWeight(
                i, i < static_cast<int>(c.weights.size()) ? c.weights[static_cast<size_t>(i)] : 0);
        skin->refresh();
        EXPECT_NEAR(skin->deformed().bounds().min.y, c.minY, 1e-4f);
        EXPECT_NEAR(skin->deformed().bounds().max.y, c.maxY, 1e-4f);
        EXPECT_NEAR(skin->deformed().bounds().size().x, 2.0f, 1e-4f);
    }
    // The flattened box keeps upright normals on its top.
    weights->setWeight(0, 100);
    weights->setWeight(2, 0);
    skin->refresh();
    const auto& v = skin->deformed().vertices();
    const auto& n = skin->deformed().normals();
    ASSERT_EQ(n.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (mesh->normals()[i].y > 0.99f) {
            EXPECT_NEAR(n[i].y, 1.0f, 1e-4f) << i;
        }
    }
    // A copy made by instantiating carries the shapes too.
    engine::SceneObject* twin = w.rt().instantiate(*blob);
    EXPECT_EQ(twin->getComponent<engine::MeshFilter>()->sharedMesh()->blendShapeCount(), 3);
}

TEST(ContentBlendShapes, HeapStandsOnItsBaseWithItsCrestOnTop) {
    engine::MeshPtr h = engine::primitives::heap(2.0f, 1.5f, 24);
    EXPECT_NEAR(h->bounds().min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(h->bounds().max.y, 1.5f, 1e-5f);
    EXPECT_NEAR(h->bounds().size().x, 4.0f, 0.02f);
    // Outward-facing: every triangle's face normal agrees with its vertex normals.
    const auto& v = h->vertices();
    const auto& n = h->normals();
    auto tris = h->allTriangles();
    int checked = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        engine::Vec3 a = v[tris[t]], b = v[tris[t + 1]], c = v[tris[t + 2]];
        engine::Vec3 face = glm::cross(b - a, c - a);
        if (glm::length(face) < 1e-6f) continue;
        EXPECT_GT(glm::dot(face, n[tris[t]] + n[tris[t + 1]] + n[tris[t + 2]]), 0.0f) << t;
        ++checked;
    }
    EXPECT_GT(checked, 24 * 3);
}

}  // namespace

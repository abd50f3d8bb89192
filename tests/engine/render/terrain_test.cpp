// Terrain maps: region reads and writes with bounds, the height at a point, blended layer colours.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/render/terrain.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

struct TerrainWorld : ::testing::Test {
    render3d_test::SceneWorld w;
    engine::Terrain* t = nullptr;
    void SetUp() override {
        // Configure before awake, as content does.
        auto* o = w.rt().createObject("Holder");
        o->setActive(false);
        auto* child = w.rt().createObject("Terrain", &o->transform());
        child->transform().setPosition({10, 1, 20});
        t = child->addComponent<engine::Terrain>();
        t->size = {8, 2, 4};
        t->heightmapResolution = 5;
        t->alphamapResolution = 4;
        t->layers = {{{1, 0, 0, 1}}, {{0, 0, 1, 1}}};
        o->setActive(true);
    }
};

TEST_F(TerrainWorld, SizesAndRegionsRoundTrip) {
    EXPECT_EQ(t->heights().size(), 25u);
    EXPECT_EQ(t->alphamaps().size(), 4u * 4 * 2);
    EXPECT_EQ(t->alphamapLayers(), 2);
    std::vector<float> block = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};  // 3 wide, 2 high
    ASSERT_TRUE(t->setHeights(1, 2, 3, 2, block));
    std::vector<float> out;
    ASSERT_TRUE(t->getHeights(1, 2, 3, 2, out));
    EXPECT_EQ(out, block);
    // Row-major [z][x] in the whole map.
    EXPECT_FLOAT_EQ(t->heights()[3 * 5 + 2], 0.5f);
    EXPECT_FLOAT_EQ(t->heights()[2 * 5 + 0], 0.0f);
    // Values are clamped into 0..1.
    ASSERT_TRUE(t->setHeights(0, 0, 2, 1, {-1.0f, 3.0f}));
    ASSERT_TRUE(t->getHeights(0, 0, 2, 1, out));
    EXPECT_EQ(out, (std::vector<float>{0, 1}));
}

TEST_F(TerrainWorld, RegionsOutsideTheMapsAreRefusedAndChangeNothing) {
    struct Region {
        int x, z, w, h;
    } bad[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {4, 0, 2, 1}, {0, 4, 1, 2}, {0, 0, 0, 1}, {0, 0, 6, 1}};
    const auto heights = t->heights();
    const auto weights = t->alphamaps();
    std::vector<float> out;
    for (const Region& r : bad) {
        SCOPED_TRACE(::testing::Message() << r.x << "," << r.z << " " << r.w << "x" << r.h);
        std::vector<float> values(static_cast<size_t>(std::max(r.w * r.h, 0)), 0.5f);
        EXPECT_FALSE(t->setHeights(r.x, r.z, r.w, r.h, values));
        EXPECT_FALSE(t->getHeights(r.x, r.z, r.w, r.h, out));
        std::vector<float> w2(values.size() * 2, 0.5f);
        // The alphamap is 4 a side, so shift the same shapes onto its bounds.
        EXPECT_FALSE(t->setAlphamaps(r.x == 4 ? 3 : r.x, r.z == 4 ? 3 : r.z, r.w, r.h, w2));
    }
    EXPECT_FALSE(t->setHeights(0, 0, 2, 2, {0.5f}));  // wrong value count
    EXPECT_EQ(t->heights(), heights);
    EXPECT_EQ(t->alphamaps(), weights);
}

TEST_F(TerrainWorld, HeightAtAPointAndBlendedLayers) {
    // Raise the far edge (z = 4) to full height: a slope along z.
    ASSERT_TRUE(t->setHeights(0, 4, 5, 1, std::vector<float>(5, 1.0f)));
    EXPECT_FLOAT_EQ(t->sampleHeight({12, 0, 20}), 1.0f);              // near edge: base height
    EXPECT_FLOAT_EQ(t->sampleHeight({12, 0, 24}), 3.0f);              // far edge: base + size.y
    EXPECT_NEAR(t->sampleHeight({12, 0, 23.5f}), 1.0f + 1.0f, 1e-5);  // halfway up the last row
    EXPECT_FLOAT_EQ(t->sampleHeight({0, 0, 22}), 1.0f);               // outside
    // Half of each layer in one cell gives purple there.
    ASSERT_TRUE(t->setAlphamaps(0, 0, 1, 1, {0.5f, 0.5f}));
    std::vector<float> out;
    ASSERT_TRUE(t->getAlphamaps(0, 0, 1, 1, out));
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f}));
    const engine::Mesh& m = t->renderMesh();
    EXPECT_EQ(m.vertexCount(), 25);
    EXPECT_EQ(m.triangleCount(), 32);
    EXPECT_EQ(m.colors()[0], (engine::Color{0.5f, 0, 0.5f, 1}));
    EXPECT_EQ(m.colors()[4], (engine::Color{1, 0, 0, 1}));
    EXPECT_NEAR(m.vertices()[24].y, 2.0f, 1e-6);
    // The slope's normals lean back toward -Z.
    EXPECT_LT(m.normals()[3 * 5 + 2].z, -0.1f);
}

}  // namespace

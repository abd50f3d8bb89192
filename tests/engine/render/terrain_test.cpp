// Terrain maps: region reads and writes with bounds, the height at a point, blended layer colours, and the
// per-vertex weights of textured layers with the draw that blends them.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/terrain.hpp"
#include "engine/render/texture_gen.hpp"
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

// Two terrains with the same settings; one is built before every edit (only the touched part is
// rebuilt), the other only once at the end (built whole). Both must give the same mesh.
struct TwoTerrains : ::testing::Test {
    render3d_test::SceneWorld w;
    engine::Terrain* a = nullptr;
    engine::Terrain* b = nullptr;
    engine::Terrain* make(const char* name) {
        auto* o = w.rt().createObject(name);
        o->setActive(false);
        auto* t = o->addComponent<engine::Terrain>();
        t->size = {9, 3, 6};
        t->heightmapResolution = 10;
        t->alphamapResolution = 6;
        t->layers = {{{1, 0, 0, 1}}, {{0, 1, 0, 1}}, {{0, 0, 1, 1}}};
        t->initialHeight = 0.5f;
        o->setActive(true);
        return t;
    }
    void SetUp() override {
        a = make("A");
        b = make("B");
    }
};

TEST_F(TwoTerrains, RegionRebuildsMatchAWholeRebuildAndTouchOnlyTheirRegion) {
    const engine::Mesh& ma = a->renderMesh();
    EXPECT_EQ(a->lastRebuiltVertices(), 100);
    const struct {
        bool heights;
        int x0, z0, w, h;
        float value;
        int rebuilt;  // vertices rebuilt for this edit alone
    } edits[] = {
        {true, 4, 4, 1, 1, 0.9f, 9},   // one sample: itself and its eight neighbours
        {true, 0, 0, 2, 1, 0.1f, 6},   // at the corner: clipped to the grid
        {true, 7, 8, 3, 2, 0.0f, 12},  // along the far edges
        {false, 2, 2, 1, 1, 1.0f, 4},  // one weight cell: the vertices that read it
        {false, 5, 0, 1, 6, 1.0f, 20},
    };
    uint64_t seen = ma.version();
    for (const auto& e : edits) {
        for (engine::Terrain* t : {a, b}) {
            if (e.heights) {
                ASSERT_TRUE(t->setHeights(e.x0, e.z0, e.w, e.h,
                                          std::vector<float>(static_cast<size_t>(e.w * e.h), e.value)));
            } else {
                std::vector<float> wts(static_cast<size_t>(e.w * e.h) * 3, 0.0f);
                for (size_t i = 1; i < wts.size(); i += 3) wts[i] = e.value;
                ASSERT_TRUE(t->setAlphamaps(e.x0, e.z0, e.w, e.h, wts));
            }
        }
        a->renderMesh();
        EXPECT_EQ(a->lastRebuiltVertices(), e.rebuilt) << e.x0 << "," << e.z0;
        size_t first = 0, end = 0;
        ASSERT_TRUE(ma.changedRangeSince(seen, first, end));
        EXPECT_LT(end - first, 100u) << first << ".." << end;
        seen = ma.version();
    }
    // Two edits before one rebuild: one region spanning both.
    a->setHeights(1, 1, 1, 1, {0.2f});
    b->setHeights(1, 1, 1, 1, {0.2f});
    a->setHeights(3, 2, 1, 1, {0.3f});
    b->setHeights(3, 2, 1, 1, {0.3f});
    a->renderMesh();
    EXPECT_EQ(a->lastRebuiltVertices(), 5 * 4);  // x 0..4, z 0..3

    const engine::Mesh& mb = b->renderMesh();
    EXPECT_EQ(b->lastRebuiltVertices(), 100);
    ASSERT_EQ(ma.vertexCount(), mb.vertexCount());
    for (size_t i = 0; i < ma.vertices().size(); ++i) {
        EXPECT_EQ(ma.vertices()[i], mb.vertices()[i]) << i;
        EXPECT_EQ(ma.normals()[i], mb.normals()[i]) << i;
        EXPECT_EQ(ma.colors()[i], mb.colors()[i]) << i;
    }
    // The bounds take in the raised and lowered samples.
    EXPECT_NEAR(ma.bounds().max.y, 0.9f * 3, 1e-5f);
    EXPECT_NEAR(ma.bounds().min.y, 0.0f, 1e-5f);
    // An edit refused for lying outside rebuilds nothing.
    const uint64_t v = ma.version();
    EXPECT_FALSE(a->setHeights(9, 9, 2, 2, std::vector<float>(4, 1.0f)));
    a->renderMesh();
    EXPECT_EQ(ma.version(), v);
}

// Textured layers: every vertex carries the normalised weights of the cell it reads, kept by region edits
// as by whole builds, and the draw hands the shader each layer's texture, colour and repeat.
struct TexturedTerrain : ::testing::Test {
    render3d_test::SceneWorld w;
    engine::Terrain* make(const char* name, std::vector<engine::TerrainLayer> layers) {
        auto* o = w.rt().createObject(name);
        o->setActive(false);
        auto* t = o->addComponent<engine::Terrain>();
        t->size = {8, 2, 8};
        t->heightmapResolution = 5;
        t->alphamapResolution = 4;
        t->layers = std::move(layers);
        o->setActive(true);
        return t;
    }
    static std::vector<engine::TerrainLayer> dirtAndGravel() {
        return {{{0.6f, 0.4f, 0.2f, 1}, "textures/dirt.png", 2},
                {{0.5f, 0.5f, 0.5f, 1}, "textures/gravel.png", 5}};
    }
};

TEST_F(TexturedTerrain, VerticesCarryTheirCellsNormalisedWeights) {
    engine::Terrain* a = make("A", dirtAndGravel());
    engine::Terrain* b = make("B", dirtAndGravel());
    const engine::Mesh& ma = a->renderMesh();
    ASSERT_TRUE(a->splatted());
    ASSERT_EQ(ma.splat().size(), 25u);
    EXPECT_EQ(ma.splat()[12], engine::Vec4(1, 0, 0, 0));  // everything starts on the first layer
    // Weights 3:1 in the first cell and all gravel in the last, edited after the first build on one
    // terrain and before it on the other.
    for (engine::Terrain* t : {a, b}) ASSERT_TRUE(t->setAlphamaps(0, 0, 1, 1, {3.0f, 1.0f}));
    a->renderMesh();
    EXPECT_EQ(a->lastRebuiltVertices(), 1);  // the one vertex that reads the first cell
    for (engine::Terrain* t : {a, b}) ASSERT_TRUE(t->setAlphamaps(3, 3, 1, 1, {0.0f, 2.0f}));
    a->renderMesh();
    EXPECT_EQ(ma.splat()[0], engine::Vec4(0.75f, 0.25f, 0, 0));
    EXPECT_EQ(ma.splat()[24], engine::Vec4(0, 1, 0, 0));
    EXPECT_EQ(ma.splat()[2], engine::Vec4(1, 0, 0, 0));
    const engine::Mesh& mb = b->renderMesh();
    EXPECT_EQ(ma.splat(), mb.splat());
    // The colours keep blending the layers' colours, for the untextured draw.
    EXPECT_NEAR(ma.colors()[0].r, 0.75f * 0.6f + 0.25f * 0.5f, 1e-6f);
}

TEST_F(TexturedTerrain, OnlyTexturedTerrainsOfUpToFourLayersCarryASplat) {
    const struct {
        const char* name;
        std::vector<engine::TerrainLayer> layers;
        bool splatted;
    } cases[] = {
        {"Plain", {{{1, 0, 0, 1}}, {{0, 1, 0, 1}}}, false},
        {"OneTextured", {{{1, 0, 0, 1}}, {{0, 1, 0, 1}, "textures/sand.png"}}, true},
        {"FourTextured", std::vector<engine::TerrainLayer>(4, {{1, 1, 1, 1}, "textures/grass.png"}), true},
        {"FiveTextured", std::vector<engine::TerrainLayer>(5, {{1, 1, 1, 1}, "textures/grass.png"}), false},
    };
    for (const auto& c : cases) {
        engine::Terrain* t = make(c.name, c.layers);
        const engine::Mesh& m = t->renderMesh();
        EXPECT_EQ(t->splatted(), c.splatted) << c.name;
        EXPECT_EQ(m.splat().size(), c.splatted ? 25u : 0u) << c.name;
    }
}

TEST_F(TexturedTerrain, TheDrawBlendsTheLayersTexturesUnlessTheSettingsTurnThemOff) {
    auto* cam = w.rt().createObject("Cam");
    cam->setTag("MainCamera");
    cam->transform().setPosition({4, 10, -6});
    cam->transform().lookAt({4, 0, 4});
    cam->addComponent<engine::Camera>()->farClipPlane = 200;
    engine::Terrain* t = make("Ground", dirtAndGravel());
    auto terrainDraw = [&]() -> const engine::SceneDraw* {
        for (const auto& d : w.backend().sceneView(0).opaque)
            if (d.mesh == &t->renderMesh()) return &d;
        return nullptr;
    };
    w.world.step();
    const engine::SceneDraw* d = terrainDraw();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->splat);
    ASSERT_EQ(d->splat->count, 2);
    const engine::ImageData* dirt = w.backend().texture(d->splat->texture[0]);
    const engine::ImageData* gravel = w.backend().texture(d->splat->texture[1]);
    ASSERT_TRUE(dirt && gravel);
    EXPECT_EQ(dirt->pixels, engine::generateTexture("dirt").pixels);
    EXPECT_EQ(gravel->pixels, engine::generateTexture("gravel").pixels);
    EXPECT_EQ(d->splat->color[0], (engine::Color{0.6f, 0.4f, 0.2f, 1}));
    EXPECT_FLOAT_EQ(d->splat->tile[1], 5.0f);

    w.scene->settings().terrainTextures = false;
    w.world.step();
    d = terrainDraw();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->splat);
}

}  // namespace

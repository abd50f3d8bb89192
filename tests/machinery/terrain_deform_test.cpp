// Craters and ruts: the dip and paint rules of a crater, clipping at the map's edges, the layer check,
// restoring the maps, and wheels that mark the terrain only while they roll on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/terrain.hpp"
#include "machinery/terrain_deformer.hpp"
#include "machinery/wheel_defomer.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

constexpr float kRest = 0.5f;

struct Ground : ::testing::Test {
    work_test::WorkWorld s;
    engine::Terrain* t = nullptr;
    TerrainDeformer* def = nullptr;

    // 12 x 12 m, 4 height samples a metre (49 a side), 2 weight cells a metre, two layers; the surface
    // at y = 0 halfway up its 1 m of height.
    void SetUp() override {
        auto* holder = s.rt().createObject("Holder");
        holder->setActive(false);
        auto* o = s.rt().createObject("Site", &holder->transform());
        o->transform().setPosition({0, -kRest, 0});
        t = o->addComponent<engine::Terrain>();
        t->size = {12, 1, 12};
        t->heightmapResolution = 49;
        t->alphamapResolution = 24;
        t->layers = {{{0.4f, 0.6f, 0.3f, 1}}, {{0.4f, 0.3f, 0.2f, 1}}};
        t->initialHeight = kRest;
        o->addComponent<engine::HeightFieldCollider>();
        def = o->addComponent<TerrainDeformer>();
        holder->setActive(true);
        s.w.step();  // start takes the resolutions and backups
    }
    float h(int x, int z) const { return t->heights()[static_cast<size_t>(z * 49 + x)]; }
    float weight(int x, int z, int layer) const {
        return t->alphamaps()[static_cast<size_t>(z * 24 + x) * 2 + static_cast<size_t>(layer)];
    }
    int changed() const {
        return static_cast<int>(
            std::count_if(t->heights().begin(), t->heights().end(), [](float v) { return v != kRest; }));
    }
};

TEST_F(Ground, ACraterDipsRoundThePointAndPaintsIt) {
    EXPECT_EQ(def->hmWidth, 49);
    EXPECT_EQ(def->alphaMapWidth, 24);
    EXPECT_EQ(def->numOfAlphaLayers, 2);
    EXPECT_EQ(def->heightMapBackup.size(), 49u * 49u);
    def->DestroyTerrain({6, 0, 6}, 1, 1);  // sample (24, 24), weight cell (12, 12)
    // Half a metre of crater at most 0.5 / 13 m deep, the full depth near the middle.
    EXPECT_NEAR(h(24, 24), kRest - 0.5f / 13, 1e-6f);
    EXPECT_NEAR(h(25, 24), kRest - 0.5f / 13, 1e-6f);
    // 0.35 m out: (0.5 - 0.354) / 0.5 + 0.1 + 0.1 x random, times 1/13.
    const float ring = kRest - h(25, 25);
    EXPECT_GE(ring, 0.39f / 13);
    EXPECT_LE(ring, 0.50f / 13);
    EXPECT_EQ(h(26, 24), kRest);  // 0.5 m out: outside
    EXPECT_EQ(h(24, 22), kRest);
    EXPECT_EQ(changed(), 9);
    EXPECT_EQ(weight(12, 12, 1), 1);
    EXPECT_EQ(weight(12, 12, 0), 0);
    EXPECT_EQ(weight(14, 12, 1), 0);
    EXPECT_EQ(weight(14, 12, 0), 1);
    // The collider follows the dented heights.
    s.w.step();
    auto* field = t->getComponent<engine::HeightFieldCollider>();
    EXPECT_NEAR(field->sampleHeight(6, 6), kRest - 0.5f / 13, 1e-4f);
}

TEST_F(Ground, CratersAtAndPastTheEdgesAreClippedToTheMap) {
    const struct {
        Vec3 at;
        int changed;  // samples dented
    } cases[] = {
        {{0, 0, 6}, 6},      // half the crater hangs over the west edge
        {{12, 0, 12}, 4},    // a quarter inside at the far corner
        {{-0.3f, 0, 6}, 3},  // centre just outside, its east rim inside
        {{50, 0, 50}, 0},    // wholly outside
        {{NAN, 0, 6}, 0},    // no point at all
    };
    for (const auto& c : cases) {
        def->RestoreTerrain();
        def->DestroyTerrain(c.at, 1, 1);
        EXPECT_EQ(changed(), c.changed) << c.at.x << "," << c.at.z;
    }
}

TEST_F(Ground, ALayerPastTheLayerCountPaintsNothingButStillDents) {
    def->terrainDeformationTextureNum = 2;
    const std::vector<float> before = t->alphamaps();
    def->DestroyTerrain({6, 0, 6}, 1, 1);
    def->DestroyTerrain({3, 0, 3}, 1, 1);
    EXPECT_EQ(t->alphamaps(), before);
    EXPECT_EQ(changed(), 18);
    EXPECT_TRUE(s.logged("TerrainDeformer on Site: texture layer 2 is past the terrain's 2 layers"));
}

TEST_F(Ground, RestoreBringsBackTheMapsAsTheyStarted) {
    const std::vector<float> heights = t->heights(), weights = t->alphamaps();
    for (int i = 0; i < 5; ++i) def->DestroyTerrain({2.0f + static_cast<float>(i), 0, 4}, 1.5f, 2);
    ASSERT_NE(t->heights(), heights);
    def->RestoreTerrain();
    EXPECT_EQ(t->heights(), heights);
    EXPECT_EQ(t->alphamaps(), weights);
}

TEST_F(Ground, RepeatedPassesSinkNoFurtherThanTheRutDepthBelowTheStart) {
    const struct {
        float maxRutDepth, floor;  // floor: the lowest a sample may reach
    } cases[] = {
        {0.2f, kRest - 0.2f},  // the default
        {0.05f, kRest - 0.05f},
        {-1, kRest},  // no sinking at all
    };
    for (const auto& c : cases) {
        def->RestoreTerrain();
        def->maxRutDepth = c.maxRutDepth;
        for (int i = 0; i < 200; ++i) def->DestroyTerrain({6, 0, 6}, 1, 1);
        const float lowest = *std::min_element(t->heights().begin(), t->heights().end());
        EXPECT_NEAR(lowest, c.floor, 1e-6f) << c.maxRutDepth;
        EXPECT_NEAR(h(24, 24), c.floor, 1e-6f) << c.maxRutDepth;
        EXPECT_EQ(h(26, 24), kRest) << "the rut does not widen";
    }
    // Ground already dug below the floor stays where it is.
    def->RestoreTerrain();
    def->maxRutDepth = 0.2f;
    std::vector<float> low(9, 0.1f);
    t->setHeights(23, 23, 3, 3, low);
    def->DestroyTerrain({6, 0, 6}, 1, 1);
    EXPECT_EQ(h(24, 24), 0.1f);
}

struct Ruts : Ground {
    engine::SceneObject* car = nullptr;
    std::vector<WheelDefomer*> marks;
    void place(Vec3 at, bool active) {
        car = s.rt().instantiate("test/vehicle", at, engine::Quat(1, 0, 0, 0));
        ASSERT_TRUE(car);
        std::vector<engine::WheelCollider*> wheels;
        car->getComponentsInChildren(wheels);
        ASSERT_EQ(wheels.size(), 4u);
        for (auto* w : wheels) {
            auto* m = w->object().addComponent<WheelDefomer>();
            m->isActive = active;
            marks.push_back(m);
        }
    }
    void drive(double seconds) {
        s.w.key(engine::KeyCode::W, true);
        s.w.run(seconds);
        s.w.key(engine::KeyCode::W, false);
    }
};

TEST_F(Ruts, RollingWheelsPressRutsUnderThemselvesOnly) {
    place({6, 0.8f, 2.5f}, true);
    s.w.run(1.0);  // lands (a wheel coming down fast marks where it lands), then stands
    def->RestoreTerrain();
    s.w.run(0.5);
    EXPECT_EQ(changed(), 0);  // standing wheels mark nothing
    drive(1.5);
    EXPECT_GT(changed(), 20);
    // Every dented sample lies under one of the two wheel tracks (x = 5.1 and 6.9).
    for (int z = 0; z < 49; ++z)
        for (int x = 0; x < 49; ++x) {
            if (h(x, z) == kRest) continue;
            const float wx = static_cast<float>(x) / 4;
            EXPECT_LT(std::min(std::fabs(wx - 5.1f), std::fabs(wx - 6.9f)), 0.7f) << x << "," << z;
        }
    EXPECT_EQ(h(0, 0), kRest);  // never a crater at the map's origin
    EXPECT_TRUE(marks[0]->targetTerrain);
}

TEST_F(Ruts, AWheelInactiveOnItsFirstArmedFrameNeverMarks) {
    place({6, 0.8f, 2.5f}, false);
    s.w.step();
    for (auto* m : marks) m->isActive = true;
    drive(1.5);
    EXPECT_EQ(changed(), 0);
    for (auto* m : marks) EXPECT_FALSE(m->armed());
}

TEST_F(Ruts, WheelsOffTheGroundMarkNothingHoweverFastTheyGo) {
    place({6, 15, 2.5f}, true);
    car->getComponent<engine::RigidBody>()->setVelocity({0, 0, 6});
    s.w.run(0.6);
    EXPECT_EQ(changed(), 0);
}

}  // namespace

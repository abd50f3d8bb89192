// Mounds of pushed sand: the blade's touch runs the mound's flat shape up once, and never again.
#include <gtest/gtest.h>

#include "engine/anim/blend_shape_weights.hpp"
#include "engine/render/renderer.hpp"
#include "machinery/dirt_movement_on_bulldozer.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

struct Mound : ::testing::Test {
    work_test::WorkWorld s;
    engine::SceneObject* mound = nullptr;
    DirtMovementOnBulldozer* dirt = nullptr;
    engine::BlendShapeWeights* weights = nullptr;

    void SetUp() override {
        mound = s.place("work/mound", {0, 0, 0});
        ASSERT_TRUE(mound);
        dirt = mound->getComponent<DirtMovementOnBulldozer>();
        weights = mound->findChild("Mesh")->getComponent<engine::BlendShapeWeights>();
        ASSERT_TRUE(dirt && weights);
    }
    // A tool passes through the mound and out again.
    void pass(engine::SceneObject* tool) {
        tool->transform().setPosition({0, 1.4f, 0});
        s.w.frames(3);
        tool->transform().setPosition({0, 1.4f, -6});
        s.w.frames(3);
    }
};

TEST_F(Mound, TheBladeFlattensItOnceToItsLimit) {
    engine::SceneObject* blade = s.tool("Blade", "cleanner", {0, 1.4f, -6}, {2.5f, 0.6f, 0.3f});
    s.w.frames(2);
    EXPECT_EQ(weights->weight(1), 0.0f);
    pass(blade);
    EXPECT_TRUE(dirt->flattening());
    s.w.run(1.0);
    EXPECT_TRUE(dirt->flattened());
    EXPECT_FALSE(dirt->flattening());
    // The last weight written is one frame short of the limit; the "spread" shape is never touched.
    EXPECT_GT(weights->weight(1), 100.0f - 150.0f / 60.0f - 0.01f);
    EXPECT_LE(weights->weight(1), 100.0f);
    EXPECT_EQ(weights->weight(0), 0.0f);
    // The renderer shows it: the flat shape lowers the crest.
    auto* skin = mound->findChild("Mesh")->getComponent<engine::SkinnedMeshRenderer>();
    skin->refresh();
    EXPECT_LT(skin->deformed().bounds().max.y, 0.1f);  // in the mesh's own space
    EXPECT_GT(skin->deformed().bounds().size().x, 2.2f * 1.4f);

    // Touched again: nothing more is written.
    weights->setWeight(1, 0);
    pass(blade);
    s.w.run(1.0);
    EXPECT_EQ(weights->weight(1), 0.0f);
}

TEST_F(Mound, OnlyTheBladeStartsIt) {
    engine::SceneObject* bucket = s.tool("Bucket", "mouth", {0, 1.4f, -6}, {1, 1, 1});
    pass(bucket);
    s.w.run(1.0);
    EXPECT_FALSE(dirt->flattening());
    EXPECT_FALSE(dirt->flattened());
    EXPECT_EQ(weights->weight(1), 0.0f);
}

TEST_F(Mound, AMeshWithoutTheShapeIsNamedAndLeftAlone) {
    engine::SceneObject* bare = s.rt().createObject("BareMound");
    bare->transform().setPosition({0, 1.4f, 0});
    auto* f = bare->addComponent<engine::MeshFilter>();
    f->primitive = "heap";
    f->blendShapes = {{"spread", Vec3(1.2f, 0.5f, 1.2f), Vec3(0.0f), {}}};  // only shape 0
    bare->addComponent<engine::SkinnedMeshRenderer>();
    bare->addComponent<engine::BoxCollider>()->setTrigger(true);
    auto* d = bare->addComponent<DirtMovementOnBulldozer>();
    d->flat = true;
    engine::SceneObject* blade = s.tool("Blade", "cleanner", {0, 1.4f, -6}, {2.5f, 0.6f, 0.3f});
    pass(blade);
    s.w.run(0.5);
    EXPECT_TRUE(s.logged("DirtMovementOnBulldozer on BareMound: no blend shape 1"));
    EXPECT_EQ(bare->getComponent<engine::BlendShapeWeights>(), nullptr);
    EXPECT_TRUE(d->flattened());
}

}  // namespace

// Material piles: dug by a bucket that enters with its mouth open and leaves with it closed; kept
// otherwise; a dropped pile grows where it lands and cannot be entered.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/renderer.hpp"
#include "machinery/dirt_or_mud_pickup.hpp"
#include "machinery/vehicle_action.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using engine::Vec3;

struct PileScene {
    work_test::WorkWorld s;
    engine::SceneObject* pile = nullptr;
    DirtOrMudPickup* dirt = nullptr;
    engine::SceneObject* bucket = nullptr;
    VehicleAction* va = nullptr;
    int started = 0, exited = 0, picked = 0;

    PileScene() {
        engine::SceneObject* ground = s.rt().createObject("Ground");
        ground->setTag("ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<engine::BoxCollider>()->setSize({40, 1, 40});
        pile = s.place("work/gravel_pile");
        dirt = pile ? pile->getComponent<DirtOrMudPickup>() : nullptr;
        if (!dirt) {
            ADD_FAILURE() << "no pile";
            return;
        }
        dirt->StartAction.addListener([this](const engine::Value&) { ++started; });
        dirt->ExitAction.addListener([this](const engine::Value&) { ++exited; });
        dirt->AfterPickup.addListener([this](const engine::Value&) { ++picked; });
        bucket = s.tool("Bucket", "mouth", {0, 0.8f, -6}, {0.8f, 0.6f, 0.8f});
        va = bucket->addComponent<VehicleAction>();
        // What a loaded bucket shows of each material.
        for (int m = 0; m < 3; ++m) {
            engine::SceneObject* look = s.rt().createObject("Look" + std::to_string(m));
            look->addComponent<engine::MeshRenderer>();
            engine::SceneObject* pour = s.rt().createObject("Pour" + std::to_string(m));
            pour->setActive(false);
            va->DropPiles.push_back(look);
            va->ParticalsPrefab.push_back(pour);
            va->Particalsin.push_back(pour);
        }
    }
    // The mouth faces the ground (open) or the sky (closed); the probe reads it next frame.
    void mouth(bool open) {
        bucket->transform().setEulerAngles({open ? 90.0f : 270.0f, 0, 0});
        s.w.step();
    }
    void moveIn() {
        bucket->transform().setPosition({0, 0.8f, 0});
        s.w.frames(3);
    }
    void moveOut() {
        bucket->transform().setPosition({0, 0.8f, -6});
        s.w.frames(3);
    }
    float height() { return dirt->DirtObject ? dirt->DirtObject->transform().localScale().y : -1.0f; }
    bool pileGone() { return s.rt().find("GravelPile") == nullptr; }
};

struct Pile : ::testing::Test, PileScene {};

TEST_F(Pile, TheProbeOpensAndClosesTheMouth) {
    mouth(true);
    EXPECT_TRUE(va->MouthOpen);
    mouth(false);
    EXPECT_FALSE(va->MouthOpen);
}

TEST_F(Pile, EnteredOpenAndLeftClosedTheBucketTakesIt) {
    mouth(true);
    moveIn();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(va->onDirt);
    EXPECT_FLOAT_EQ(dirt->DirtAmount, 0);  // the whole amount goes on the first frame inside
    // Every frame inside starts another shrink from the top until the first one ends; once they have all
    // run, the pile has sunk to nothing.
    s.w.run(1.0);
    EXPECT_NEAR(height(), 0.0f, 0.06f);
    EXPECT_TRUE(dirt->DirtPileFinished);
    mouth(false);
    moveOut();
    s.w.step();
    EXPECT_EQ(exited, 1);
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(va->isLoaded);
    EXPECT_FALSE(va->onDirt);
    EXPECT_EQ(va->dirtNumber(), 0);
    EXPECT_TRUE(pileGone());
}

TEST(Piles, OnlyTheFullGestureTakesIt) {
    struct Case {
        const char* what;
        bool openIn, openInside, openOut;
        bool digs, onDirtAfter;
    };
    const Case cases[] = {
        {"closed on entry, opened inside, closed out", false, true, false, false, false},
        {"closed all the way", false, false, false, false, false},
        {"open in, open out", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PileScene p;
        p.mouth(c.openIn);
        p.moveIn();
        p.mouth(c.openInside);
        p.s.w.run(0.5);
        p.mouth(c.openOut);
        p.moveOut();
        p.s.w.run(0.5);
        EXPECT_FALSE(p.pileGone());
        EXPECT_FALSE(p.va->isLoaded);
        EXPECT_EQ(p.picked, 0);
        EXPECT_EQ(p.exited, 0);
        EXPECT_EQ(p.va->onDirt, c.onDirtAfter);
        EXPECT_FLOAT_EQ(p.dirt->DirtAmount, c.digs ? 0.0f : 1.0f);
        if (!c.digs) {
            EXPECT_FLOAT_EQ(p.height(), 1.0f);  // never touched
        }
    }
}

TEST_F(Pile, ALoadedBucketTakesItOnlyOnceEmptied) {
    mouth(true);
    moveIn();
    mouth(false);
    va->isLoaded = true;
    moveOut();
    s.w.run(0.5);
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(pileGone());
    EXPECT_EQ(picked, 0);
    va->isLoaded = false;
    s.w.step();
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(va->isLoaded);
    EXPECT_TRUE(pileGone());
}

TEST_F(Pile, ContentFaultsAreNamedNeverNaNOrAWrongLoad) {
    // No starting amount: the shrink has nothing to divide by.
    dirt->DirtAmount = 0;
    engine::SceneObject* empty = s.rt().instantiate(*pile);
    auto* e = empty->getComponent<DirtOrMudPickup>();
    e->DecreaseDirt(0);
    s.w.run(0.3);
    float y = e->DirtObject->transform().localScale().y;
    EXPECT_FALSE(std::isnan(y));
    EXPECT_EQ(y, 0.0f);
    EXPECT_TRUE(s.logged("DirtOrMudPickup on GravelPile: no starting amount"));
    s.rt().destroy(empty);

    // A material number past the list: nothing is loaded and the pile stays.
    dirt->DirtAmount = 1;
    dirt->DirtNumber = 7;
    mouth(true);
    moveIn();
    mouth(false);
    moveOut();
    s.w.step();
    EXPECT_TRUE(s.logged("DirtNumber 7 is no material"));
    EXPECT_FALSE(va->isLoaded);
    EXPECT_EQ(picked, 0);
}

TEST_F(Pile, ADroppedPileGrowsAndCannotBeEntered) {
    dirt->DirtAmount = 0.25f;
    dirt->OnDrop();
    EXPECT_EQ(height(), 0.0f);
    EXPECT_FALSE(pile->getComponent<engine::BoxCollider>()->enabled());
    s.w.run(0.8);
    EXPECT_GT(height(), 0.2f);
    EXPECT_LT(height(), 1.0f);
    EXPECT_FLOAT_EQ(dirt->DirtAmount, 0.25f);
    s.w.run(1.5);
    EXPECT_FLOAT_EQ(dirt->DirtAmount, 1.0f);
    EXPECT_NEAR(height(), 1.0f, 0.011f);
    mouth(true);
    moveIn();
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(va->onDirt);
}

}  // namespace

// Day and night: each of the six looks sets its sky, ambient colour and only its own light rig; lamps
// show their flares at night, whenever they start; destroyed lamps and unknown looks are skipped.
#include <gtest/gtest.h>

#include <memory>

#include "audio_env/sky_box_manager.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/scene_renderer.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::SceneObject;
using Sky = SkyBoxManager::SkyType;

// Builds a manager with six distinguishable looks. Index i means the same look in rigs, skies and
// the SkyType value: 0 to 2 are the days and 3 to 5 the nights.
struct DayNight : ::testing::Test {
    testing_support::TestWorld w;
    engine::SceneRenderer* sr = nullptr;
    SceneObject* env = nullptr;
    SkyBoxManager* sbm = nullptr;
    SceneObject* rigs[6] = {};
    engine::MaterialPtr skies[6];

    void SetUp() override {
        w.attachGame();
        sr = engine::sceneRendererOf(w.rt());
        ASSERT_TRUE(sr);
        env = w.rt().createObject("Env");
        for (int i = 0; i < 6; ++i)
            rigs[i] = w.rt().createObject("Rig" + std::to_string(i), &env->transform());
        sbm = env->addComponent<SkyBoxManager>();
        // The three tables list the manager's fields in SkyType order. A swapped entry would pair
        // a look with another look's sky, colour or rig.
        engine::MaterialRef* refs[6] = {&sbm->Day1,   &sbm->Day2,   &sbm->Day3,
                                        &sbm->Night1, &sbm->Night2, &sbm->Night3};
        engine::Color* colours[6] = {&sbm->C_Day1,   &sbm->C_Day2,   &sbm->C_Day3,
                                     &sbm->C_Night1, &sbm->C_Night2, &sbm->C_Night3};
        engine::Ref<SceneObject>* rigRefs[6] = {&sbm->DayLight1,   &sbm->DayLight2,   &sbm->DayLight3,
                                                &sbm->NightLight1, &sbm->NightLight2, &sbm->NightLight3};
        // Every look gets its own material and its own red value, 0.1 times (i + 1), so look 4 has
        // 0.5 and a mix-up between looks shows in the numbers.
        for (int i = 0; i < 6; ++i) {
            skies[i] = std::make_shared<engine::Material>();
            refs[i]->path = "test/sky" + std::to_string(i);
            refs[i]->material = skies[i];
            *colours[i] = engine::Color(0.1f * static_cast<float>(i + 1), 0, 0, 1);
            *rigRefs[i] = rigs[i];
        }
        // One step lets the manager start and apply its first look; the tests below rely on
        // beginning in daylight with the sky of look 0.
        w.step();
    }
    SceneObject* lamp(const std::string& name, bool flare = true) {
        SceneObject* o = w.rt().createObject(name);
        if (flare) o->addComponent<engine::LensFlare>();
        o->addComponent<LightCheckForDayOrNight>();
        return o;
    }
    // Only for lamps made with a flare: without one, getComponent has nothing to return and the
    // call would dereference null.
    static bool lit(SceneObject* o) { return o->getComponent<engine::LensFlare>()->enabled(); }
};

TEST_F(DayNight, EachLookSetsItsSkyColourAndOnlyItsOwnRig) {
    // The order is deliberately not ascending, and it crosses between night and day both ways, so
    // each look has to switch off a rig that some other look left on.
    for (int look : {4, 0, 1, 2, 3, 5}) {
        sbm->Sky = static_cast<Sky>(look);
        sbm->ApplySky();
        EXPECT_EQ(sr->settings().skyMaterial, skies[look]) << look;
        EXPECT_FLOAT_EQ(sr->settings().ambientSkyColor.r, 0.1f * static_cast<float>(look + 1)) << look;
        EXPECT_EQ(sbm->isday, look < 3) << look;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(rigs[i]->activeSelf(), i == look) << "look " << look << " rig " << i;
    }
}

TEST_F(DayNight, LampsShineAtNightAndSetDayPutsThemOut) {
    SceneObject* a = lamp("LampA");
    SceneObject* b = lamp("LampB");
    lamp("Post", false);  // no flare: registered and ignored
    w.step();
    EXPECT_FALSE(lit(a));
    // The post without a flare counts as well, since registration does not depend on having one.
    ASSERT_EQ(sbm->lights.size(), 3u);
    sbm->Sky = Sky::Night2;
    sbm->ApplySky();
    EXPECT_TRUE(lit(a));
    EXPECT_TRUE(lit(b));
    EXPECT_TRUE(rigs[4]->activeSelf());
    // This lamp was not there when ApplySky ran, so it has to take the current state from the
    // manager when it starts.
    SceneObject* late = lamp("LateLamp");  // starts after night fell
    w.step();
    EXPECT_TRUE(lit(late));
    sbm->SetDay();
    EXPECT_EQ(sbm->Sky, Sky::Day1);
    EXPECT_TRUE(rigs[0]->activeSelf());
    for (SceneObject* o : {a, b, late}) EXPECT_FALSE(lit(o)) << o->name();
    sbm->SetNight();
    EXPECT_EQ(sbm->Sky, Sky::Night1);
    EXPECT_TRUE(lit(late));
    // Forgetting the lamps does not switch them: the late lamp keeps its night state, and the
    // following SetDay no longer reaches it.
    sbm->ClearRegisteredLights();
    sbm->SetDay();
    EXPECT_TRUE(lit(late)) << "an unregistered lamp is no longer switched";
}

TEST_F(DayNight, DestroyedLampsAreSkipped) {
    SceneObject* gone = lamp("Broken");
    SceneObject* kept = lamp("Kept");
    w.step();
    w.rt().destroy(gone);
    w.step();
    sbm->SetNight();
    EXPECT_TRUE(lit(kept));
    // The destroyed lamp's entry stays in the list, so any loop over lights must expect entries
    // whose lamp is gone.
    EXPECT_EQ(sbm->lights.size(), 2u);
}

TEST_F(DayNight, ALookOutsideTheTableLogsAndAppliesNothing) {
    // Night is set first so that there is a known state to keep: look 3, with its rig on and the
    // lamp lit.
    sbm->SetNight();
    SceneObject* a = lamp("Lamp");
    w.step();
    ASSERT_TRUE(lit(a));
    // The values just past each end of the valid range 0 to 5. Each is checked against the full
    // earlier state, so a partly applied look would show.
    for (int bad : {6, -1}) {
        sbm->Sky = static_cast<Sky>(bad);
        sbm->ApplySky();
        EXPECT_TRUE(w.logs().contains("Env: sky " + std::to_string(bad) + " is not one of the six looks"));
        EXPECT_EQ(sr->settings().skyMaterial, skies[3]);
        EXPECT_FALSE(sbm->isday);
        EXPECT_TRUE(rigs[3]->activeSelf());
        EXPECT_TRUE(lit(a));
    }
}

TEST_F(DayNight, MissingContentIsLoggedAndTheRestStillApplies) {
    // Takes away both the sky and the rig of look 4 but leaves its colour, to show that one
    // missing piece does not stop the others from being applied.
    sbm->Night2 = engine::MaterialRef();
    sbm->NightLight2 = nullptr;
    sbm->Sky = Sky::Night2;
    sbm->ApplySky();
    EXPECT_TRUE(w.logs().contains("Env: no sky material for look 4"));
    EXPECT_TRUE(w.logs().contains("Env: no light rig for look 4"));
    EXPECT_EQ(sr->settings().skyMaterial, skies[0]) << "the last sky stays";
    // The colour of look 4, 0.1 times 5, is applied although the sky material is missing.
    EXPECT_FLOAT_EQ(sr->settings().ambientSkyColor.r, 0.5f);
    EXPECT_FALSE(sbm->isday);
    // The rig of the earlier day look is switched off too, so a look without a rig leaves all six
    // dark.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(rigs[i]->activeSelf()) << i;
}

TEST(DayNightAlone, ALampWithoutASkyManagerStaysOut) {
    testing_support::TestWorld w;
    w.attachGame();
    SceneObject* o = w.rt().createObject("Lamp");
    auto* flare = o->addComponent<engine::LensFlare>();
    auto* l = o->addComponent<LightCheckForDayOrNight>();
    // Several frames give the lamp time to start and look for a manager; it must cope with finding
    // none and leave its reference empty.
    w.frames(3);
    EXPECT_FALSE(flare->enabled());
    EXPECT_FALSE(l->sbm);
}

}  // namespace

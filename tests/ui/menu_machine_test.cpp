// The main menu's yard: the machine of the last level played, in the paint chosen for it, turning on
// its stand in the menu view, with the level's quality settings on the menu camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "state/data_base.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "tests/support/test_world.hpp"
#include "ui/game_quality_settings.hpp"
#include "ui/menu_machine.hpp"

namespace {

// How many renderers of the model are drawn in `colour`.
int partsIn(engine::SceneObject& model, engine::Color colour) {
    std::vector<engine::Renderer*> rs;
    model.getComponentsInChildren(rs, true);
    int n = 0;
    for (engine::Renderer* r : rs)
        if (auto m = r->sharedMaterial();
            m && m->color.r == colour.r && m->color.g == colour.g && m->color.b == colour.b)
            ++n;
    return n;
}

engine::Color paintColour(engine::Runtime& rt, const std::string& paint) {
    return engine::sceneRendererOf(rt)->materials().load(rt, paint)->color;
}

TEST(MenuYard, AFreshStartShowsLevelOnesForkliftStandingStillAndTurning) {
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    engine::SceneObject* stand = w.rt().find("Stand");
    ASSERT_TRUE(stand);
    auto* mm = stand->getComponent<MenuMachine>();
    ASSERT_TRUE(mm && mm->model());
    EXPECT_EQ(mm->level(), 0);
    EXPECT_EQ(mm->model()->name(), "Forklift");
    // A picture of the machine, not a machine: nothing of it drives, collides or works, and it still
    // draws.
    w.step();
    std::vector<engine::VehicleController*> vcs;
    mm->model()->getComponentsInChildren(vcs, true);
    std::vector<engine::Collider*> colliders;
    mm->model()->getComponentsInChildren(colliders, true);
    std::vector<engine::RigidBody*> bodies;
    mm->model()->getComponentsInChildren(bodies, true);
    std::vector<engine::Renderer*> renderers;
    mm->model()->getComponentsInChildren(renderers, true);
    EXPECT_TRUE(vcs.empty() && colliders.empty() && bodies.empty());
    EXPECT_GT(renderers.size(), 20u);
    // The menu view raised the stand onto the yard's floor and put the camera on its viewpoint.
    EXPECT_NEAR(stand->transform().position().y, 0.0f, 1e-4f);
    engine::SceneObject* cam = w.rt().find("Main Camera");
    engine::SceneObject* view = w.rt().find("Viewpoints")->findChild("Menu");
    EXPECT_NEAR(glm::length(cam->transform().position() - view->transform().position()), 0.0f, 1e-4f);
    // Slowly: ten degrees a second.
    const float before = stand->transform().eulerAngles().y;
    w.run(1.0);
    float turned = std::fmod(stand->transform().eulerAngles().y - before + 360.0f, 360.0f);
    EXPECT_NEAR(turned, 10.0f, 0.5f);
}

TEST(MenuYard, TheLastLevelsMachineShowsInThePaintChosenForIt) {
    struct Case {
        int level;
        const char* model;  // the machine template's root name
        VehicleList list;
        const char* paint;  // empty: no paint chosen, the template's own colours
    };
    const Case cases[] = {
        {7, "Bulldozer", VehicleList::BullDozer, "garage/paint_red"},
        {9, "Excavator", VehicleList::Excavator, "garage/paint_blue"},
        {1, "TowTruck", VehicleList::Truck, ""},
        {99, "Forklift", VehicleList::FolkLifter, ""},  // a level outside the list shows the first one's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        testing_support::TestWorld w;
        ASSERT_TRUE(w.bootToMenuScene());
        Variables::selectedLevel = c.level;
        if (*c.paint) {
            VehicleChoice& ch = VehicleChoices::byList[static_cast<size_t>(c.list)];
            ch.chosen = true;
            ch.paint = c.paint;
            ch.body = "machines/yellow";
        }
        ASSERT_TRUE(w.rt().loadScene("MenuScene"));
        w.frames(2);
        auto* mm = w.rt().find("Stand")->getComponent<MenuMachine>();
        ASSERT_TRUE(mm && mm->model());
        EXPECT_EQ(mm->model()->name(), c.model);
        if (*c.paint) {
            EXPECT_GT(partsIn(*mm->model(), paintColour(w.rt(), c.paint)), 0);
        }
    }
}

TEST(MenuYard, TheMenuCameraTakesTheQualitySettingAsALevelsDoes) {
    for (Quality q : {Quality::Low, Quality::High}) {
        testing_support::TestWorld w;
        ASSERT_TRUE(w.bootToStartUp());
        DataBase::shared()._data.quality = q;
        ASSERT_TRUE(w.rt().loadScene("MenuScene"));
        w.frames(2);
        auto* gq = w.rt().find("Main Camera")->getComponent<GameQualitySettings>();
        ASSERT_TRUE(gq);
        // Low draws blob shadows in place of the sun's shadow map, as in a level.
        const auto& rs = engine::sceneRendererOf(w.rt())->settings();
        EXPECT_EQ(rs.sunShadows, q != Quality::Low);
        EXPECT_EQ(rs.blobShadows, q == Quality::Low);
        EXPECT_FLOAT_EQ(gq->farClip(), q == Quality::Low ? 260.0f : 1200.0f);
    }
}

}  // namespace

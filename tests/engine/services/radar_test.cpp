// The radar stand-in: one record per registered object, kept in step with the tracked objects' lives, and
// a display that places an icon for each record around the centre object.
#include <gtest/gtest.h>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/services/radar.hpp"
#include "engine/services/registration.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/registration.hpp"

namespace {

struct RadarWorld : ::testing::Test {
    engine::Registry reg;
    std::unique_ptr<engine::Runtime> rt;
    engine::Radar* radar = nullptr;
    void SetUp() override {
        engine::ui::registerComponents(reg);
        engine::services::registerComponents(reg);
        rt = std::make_unique<engine::Runtime>(reg);
        radar = rt->addSystem(std::make_unique<engine::Radar>());
    }
    engine::SceneObject* tracked(const char* name, engine::Vec3 at, engine::Color c = {1, 0, 0, 1}) {
        engine::SceneObject* o = rt->createObject(name);
        o->transform().setPosition(at);
        o->addComponent<engine::RadarTarget>()->markerColor = c;
        return o;
    }
};

TEST_F(RadarWorld, TargetsRegisterOnTheirFirstFrameAndLeaveWhenDestroyed) {
    engine::SceneObject* a = tracked("A", {0, 0, 0}, {1, 0, 0, 1});
    engine::SceneObject* b = tracked("B", {0, 0, 0}, {0, 1, 0, 1});
    EXPECT_TRUE(radar->markers().empty()) << "registration waits for the first frame";
    rt->frame(0.02);
    ASSERT_EQ(radar->markers().size(), 2u);
    ASSERT_TRUE(radar->markerOf(*b));
    EXPECT_EQ(radar->markerOf(*b)->color, (engine::Color{0, 1, 0, 1}));
    // Registering again replaces the look, never adds a second record.
    radar->registerObject(*a, "textures/ui/coin.png", {0, 0, 1, 1});
    ASSERT_EQ(radar->markers().size(), 2u);
    EXPECT_EQ(radar->markerOf(*a)->sprite, "textures/ui/coin.png");
    rt->destroy(a);
    rt->frame(0.02);
    ASSERT_EQ(radar->markers().size(), 1u);
    EXPECT_FALSE(radar->markerOf(*b) == nullptr);
    // An object registered by hand goes too when it is destroyed.
    engine::SceneObject* c = rt->createObject("C");
    radar->registerObject(*c, "", {1, 1, 1, 1});
    rt->destroy(c);
    EXPECT_EQ(radar->markers().size(), 1u);
}

TEST(Radar, ATargetWithNoRadarLogsAndRegistersNothing) {
    engine::Registry reg;
    engine::ui::registerComponents(reg);
    engine::services::registerComponents(reg);
    engine::Runtime rt(reg);
    auto sink = std::make_shared<engine::CaptureSink>();
    rt.log().addSink(sink);
    rt.createObject("Crate")->addComponent<engine::RadarTarget>();
    rt.frame(0.02);
    EXPECT_TRUE(sink->contains("RadarTarget on Crate: there is no radar"));
}

// The display's scale: range metres to the rim; the map turns with the centre so that ahead is up.
TEST_F(RadarWorld, IconsArePlacedFromWorldPositionsAroundTheCentre) {
    engine::SceneObject* ui = rt->createObject("Radar");
    ui->addComponent<engine::LayoutRect>();  // 100 x 100
    auto* display = ui->addComponent<engine::RadarDisplay>();
    display->range = 50;
    display->markerSize = 10;
    const float rim = 45;  // half the rectangle, less half a marker
    struct Case {
        const char* what;
        float yaw;
        engine::Vec3 target;
        engine::Vec2 icon;
    };
    const Case cases[] = {
        {"ahead is up", 0, {0, 0, 25}, {0, rim / 2}},
        {"right is right", 0, {25, 0, 0}, {rim / 2, 0}},
        {"behind is down", 0, {0, 0, -50}, {0, -rim}},
        {"turned right, east is ahead", 90, {25, 0, 0}, {0, rim / 2}},
        {"turned right, north is left", 90, {0, 0, 25}, {-rim / 2, 0}},
        {"height does not count", 0, {0, 30, 25}, {0, rim / 2}},
        {"beyond range sits on the rim", 0, {300, 0, 400}, {rim * 0.6f, rim * 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Vec2 at = display->place({0, 0, 0}, engine::fromEuler({0, c.yaw, 0}), c.target, rim);
        EXPECT_NEAR(at.x, c.icon.x, 1e-3f);
        EXPECT_NEAR(at.y, c.icon.y, 1e-3f);
    }
    // The same through the display's own frame: an icon per record, relative to where the centre stands.
    engine::SceneObject* player = rt->createObject("Truck");
    player->setTag("Vehicle");
    player->transform().setPosition({100, 0, 100});
    player->transform().setRotation(engine::fromEuler({0, 90, 0}));
    display->centerTag = "Vehicle";
    engine::SceneObject* bay = tracked("Bay", {125, 0, 100});
    engine::SceneObject* face = rt->createObject("Face", &ui->transform());
    display->face = face;
    rt->frame(0.02);
    rt->frame(0.02);
    engine::Vec2 at;
    ASSERT_TRUE(display->iconPosition(*bay, at));
    EXPECT_NEAR(at.x, 0, 1e-3f);
    EXPECT_NEAR(at.y, rim / 2, 1e-3f);
    EXPECT_TRUE(face->activeSelf());
    // An inactive tracked object shows no icon; with nothing to show the dial hides too.
    bay->setActive(false);
    rt->frame(0.02);
    EXPECT_FALSE(display->iconPosition(*bay, at));
    EXPECT_FALSE(face->activeSelf());
    bay->setActive(true);
    rt->frame(0.02);
    EXPECT_TRUE(display->iconPosition(*bay, at));
    EXPECT_TRUE(face->activeSelf());
}

// Icons are kept and reused: a record that comes and goes does not add objects each time.
TEST_F(RadarWorld, IconsAreReusedAsRecordsComeAndGo) {
    engine::SceneObject* ui = rt->createObject("Radar");
    ui->addComponent<engine::LayoutRect>();
    auto* display = ui->addComponent<engine::RadarDisplay>();
    display->center = rt->createObject("Centre");
    tracked("A", {5, 0, 5});
    rt->frame(0.02);
    rt->frame(0.02);
    const size_t icons = ui->transform().childCount();
    EXPECT_EQ(icons, 1u);
    for (int i = 0; i < 5; ++i) {
        engine::SceneObject* b = tracked("B", {-5, 0, 5});
        rt->frame(0.02);
        rt->frame(0.02);
        EXPECT_EQ(ui->transform().childCount(), 2u);
        rt->destroy(b);
        rt->frame(0.02);
    }
    EXPECT_EQ(ui->transform().childCount(), 2u);
}

}  // namespace

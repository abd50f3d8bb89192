// The settings screen on the real menu canvas, and the small widgets: typewriter, steering wheel,
// lifecycle events, parallax, click names.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/key_value_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/pointer_event.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "flow/game_manager.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/game_quality_settings.hpp"
#include "ui/setting.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_text_type_writer.hpp"
#include "ui/ui_widgets.hpp"
#include "ui/uisteering_controller.hpp"

namespace {

// Boots the real menu scene for each test and reaches the settings screen through the GameManager
// object. A test writes the stored values it wants into `data` first and calls open() afterwards,
// so that the screen comes up showing them; it then reads labels and pictures back through text()
// and shownPicture().
struct Settings : ::testing::Test {
    testing_support::TestWorld w;
    DataBase* data = nullptr;
    // The GameManager instance is read only once the scene has booted. A failed boot ends SetUp
    // with a fatal failure, so the test body does not run with `data` still null.
    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        data = GameManager::Instance->Data;
    }
    // An empty path names the settings panel itself, and "Rows/Quality" becomes
    // "Setting/Rows/Quality". text() dereferences the result unchecked, so a path given to it must
    // exist and carry a Text.
    engine::SceneObject* part(const std::string& p) {
        return w.rt().find("GameManager")->findChild("Setting" + (p.empty() ? "" : "/" + p));
    }
    std::string text(const std::string& p) { return part(p)->getComponent<engine::Text>()->text; }
    void open() {
        UIManager::instance->SwitchMenu("Setting");
        w.step();
    }
    // The index of the one active control picture, in the order of `names`, or -2 when none or
    // several are active. With Buttons and Tilt both on, the count is 2 and the answer is -2,
    // which matches no expected picture, so a picture left on by mistake is caught.
    int shownPicture() {
        int shown = -1, count = 0;
        const char* names[] = {"Buttons", "Steering", "Tilt"};
        for (int k = 0; k < 3; ++k)
            if (part(std::string("Rows/Controls/Controls/") + names[k])->activeSelf()) shown = k, ++count;
        return count == 1 ? shown : -2;
    }
};

TEST_F(Settings, QualityCyclesThroughItsThreeLevelsWithLabelsAndFarClip) {
    // Starting from Low, three clicks pass Med and High and come back to Low, so the wrap at the
    // end of the cycle is covered too.
    data->_data.quality = Quality::Low;
    open();
    EXPECT_EQ(text("Rows/Quality/Change/Label"), "Low");
    // A camera the quality governs, to see each level applied.
    engine::SceneObject* cam = w.rt().find("GameManager");
    auto* gq = cam->addComponent<GameQualitySettings>();
    // Entry k of these arrays is the state after click k + 1, not the one before it: the first
    // click leaves Low for Med, with a far clip of 500.
    const char* labels[] = {"Med", "High", "Low"};
    float clips[] = {500, 1200, 260};
    // Med and High light every pixel under the sun's full soft shadow map; Low draws no shadow map, lays
    // blob shadows under the machines and lights at the vertices.
    const bool sunShadows[] = {true, true, false};
    engine::SceneRenderer* scene = engine::sceneRendererOf(w.rt());
    ASSERT_TRUE(scene);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(w.click("GameManager/Setting/Rows/Quality/Change"));
        EXPECT_EQ(text("Rows/Quality/Change/Label"), labels[k]);
        EXPECT_FLOAT_EQ(gq->farClip(), clips[k]);
        const engine::RenderSettings& rs = scene->settings();
        EXPECT_EQ(rs.sunShadows, sunShadows[k]) << labels[k];
        EXPECT_EQ(rs.blobShadows, !sunShadows[k]) << labels[k];
        EXPECT_EQ(rs.vertexLighting, !sunShadows[k]) << labels[k];
        if (sunShadows[k]) {
            EXPECT_EQ(rs.shadowMapSize, 2048) << labels[k];
            EXPECT_TRUE(rs.softShadows) << labels[k];
        }
    }
    EXPECT_EQ(data->_data.quality, Quality::Low);
}

TEST_F(Settings, ControlsCycleSteeringGyroButtonsWithPicturesModesAndLogLines) {
    data->_data.controls = GameControls::Buttons;
    open();
    // Taken by reference, so the checks in the loop see the mode as it stands after each click
    // rather than the one at opening.
    auto& mode = w.rt().system<engine::Input>()->vehicleSettings().mobileInputMode;
    EXPECT_EQ(shownPicture(), 0);
    EXPECT_TRUE(w.logs().contains("Current Controls Buttons"));
    struct Step {
        GameControls controls;
        int picture;
        engine::MobileInputMode mode;
        const char* line;
    } steps[] = {
        {GameControls::Steering, 1, engine::MobileInputMode::SteeringWheel, "Current Controls Steering"},
        {GameControls::Gyro, 2, engine::MobileInputMode::Tilt, "Current Controls Gyro"},
        {GameControls::Buttons, 0, engine::MobileInputMode::TouchButtons, "Current Controls Buttons"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        // The line for Buttons is already in the log from the opening of the screen. Searching
        // only the lines added after this point keeps the last step from passing on that old one.
        size_t before = w.logs().lines().size();
        ASSERT_TRUE(w.click("GameManager/Setting/Rows/Controls/Change"));
        EXPECT_EQ(data->_data.controls, s.controls);
        EXPECT_EQ(shownPicture(), s.picture);
        EXPECT_EQ(mode, s.mode);
        bool logged = false;
        for (size_t k = before; k < w.logs().lines().size(); ++k)
            logged |= w.logs().lines()[k].text == s.line;
        EXPECT_TRUE(logged);
    }
}

TEST_F(Settings, StoredValuesOutsideTheirRangesStayAndShowNoNewLabel) {
    // None of the three numbers is a level the screen can cycle to. The labels and the picture are
    // noted after opening and compared with themselves after the changes, so the test does not fix
    // what they show, only that it stays the same.
    data->_data.quality = static_cast<Quality>(7);
    data->_data.controls = static_cast<GameControls>(9);
    data->_data.difficultyLevel = static_cast<DifficultyLevel>(5);
    open();
    std::string q = text("Rows/Quality/Change/Label"), d = text("Rows/Difficulty/Change/Label");
    int picture = shownPicture();
    // The empty path gives the panel itself. Its change methods are called directly here, without
    // going through the buttons.
    auto* set = part("")->getComponent<qualityandcontrolset>();
    set->ChangeQuality();
    set->changeContorls();
    set->ChangeDifficulty();
    EXPECT_EQ(static_cast<int>(data->_data.quality), 7);
    EXPECT_EQ(static_cast<int>(data->_data.controls), 9);
    EXPECT_EQ(static_cast<int>(data->_data.difficultyLevel), 5);
    EXPECT_EQ(text("Rows/Quality/Change/Label"), q);
    EXPECT_EQ(text("Rows/Difficulty/Change/Label"), d);
    EXPECT_EQ(shownPicture(), picture);
    EXPECT_TRUE(w.logs().contains("Stored quality 7"));
}

TEST_F(Settings, DifficultyFlipsAndVolumeSliderShowsTheMasterLevel) {
    data->_data.difficultyLevel = DifficultyLevel::Easy;
    // -30 lies halfway between 0 and the -60 that muting sets, hence the slider's 0.5 below.
    data->_data.MusicVolume = -30;
    open();
    w.step();
    EXPECT_EQ(text("Rows/Difficulty/Change/Label"), "Easy");
    EXPECT_FLOAT_EQ(part("Rows/Volume/Volume")->getComponent<engine::Slider>()->value(), 0.5f);
    EXPECT_TRUE(w.logs().contains("Music voulume0.5"));
    ASSERT_TRUE(w.click("GameManager/Setting/Rows/Difficulty/Change"));
    EXPECT_EQ(text("Rows/Difficulty/Change/Label"), "Hard");
    EXPECT_EQ(data->_data.difficultyLevel, DifficultyLevel::Hard);
    ASSERT_TRUE(w.click("GameManager/Setting/Rows/Difficulty/Change"));
    EXPECT_EQ(text("Rows/Difficulty/Change/Label"), "Easy");
}

TEST_F(Settings, SoundAndMusicTogglesSaveTheProfileAndMusicDecides) {
    data->_data.MusicVolume = -12;
    // The two flags disagree on purpose: both act on the one mixer level "MusicVol", so the value
    // read after opening tells which of them decides.
    UserPrefs::isSound = false;
    UserPrefs::isMusic = true;
    open();
    float db = 0;
    auto& mixer = w.rt().system<engine::AudioSystem>()->mixer();
    ASSERT_TRUE(mixer.getFloat("MusicVol", db));
    EXPECT_FLOAT_EQ(db, -12);  // the music flag, applied last, leaves it unmuted
    EXPECT_EQ(text("Rows/Sound/Toggle/State"), "Off");
    ASSERT_TRUE(w.click("GameManager/Setting/Rows/Music/Toggle"));
    EXPECT_FALSE(UserPrefs::isMusic);
    EXPECT_EQ(text("Rows/Music/Toggle/State"), "Off");
    ASSERT_TRUE(mixer.getFloat("MusicVol", db));
    EXPECT_FLOAT_EQ(db, -60);
    // A store opened afresh on the profile file shows what was saved, not just what UserPrefs
    // holds in memory. The fallback is the opposite of the expected value, so a missing key fails
    // the check.
    engine::KeyValueStore kv(w.dataDir() + "/profile.kvs");
    EXPECT_FALSE(kv.getBool("isMusic", true));
    ASSERT_TRUE(w.click("GameManager/Setting/Rows/Sound/Toggle"));
    EXPECT_TRUE(UserPrefs::isSound);
    // The file is opened again because the sound flag was saved after the first store had been
    // opened.
    engine::KeyValueStore kv2(w.dataDir() + "/profile.kvs");
    EXPECT_TRUE(kv2.getBool("isSound", false));
}

TEST_F(Settings, SensitivityButtonsShowTwoDecimals) {
    open();
    w.step();
    EXPECT_EQ(text("Sensitivity/XText"), "Sensitivity X:1.00");
    auto* ui = part("Sensitivity")->getComponent<UIController>();
    // The argument is a change, not a new value: 0.5 on top of 1.00 gives 1.50.
    ui->SetXSensitivity(0.5f);
    EXPECT_EQ(text("Sensitivity/XText"), "Sensitivity X:1.50");
    ASSERT_TRUE(w.click("GameManager/Setting/Sensitivity/YMinus"));
    EXPECT_EQ(text("Sensitivity/YText"), "Sensitivity Y:0.75");
}

// ---- widgets on a small canvas of their own ----

struct Widgets : ::testing::Test {
    testing_support::TestWorld w;
    testing_support::TempDir assets;
    void SetUp() override { w.attachGame(); }
};

TEST_F(Widgets, TypewriterTypesACharacterAFrameAndShowsAllWhenReenabledMidRun) {
    engine::SceneObject* o = w.rt().createObject("Story");
    o->addComponent<engine::Text>();
    auto* tw = o->addComponent<UITextTypeWriter>();
    tw->defaultText = "Dig here";
    // Switching the object off and on enables the writer again now that its text is set; the first
    // enabling came before that.
    o->setActive(false);
    o->setActive(true);
    auto shown = [&] { return o->getComponent<engine::Text>()->text; };
    // The first character comes with the enabling, then one a frame.
    EXPECT_EQ(shown(), "D");
    // Stops at four of the eight characters, so that the next switch off and on falls in the
    // middle of the run.
    for (size_t n = 2; n <= 4; ++n) {
        w.step();
        EXPECT_EQ(shown(), std::string("Dig here").substr(0, n));
    }
    o->setActive(false);
    o->setActive(true);  // mid-run: the whole text at once
    EXPECT_EQ(shown(), "Dig here");
    EXPECT_FALSE(tw->typing());
    // Further frames must neither cut the full text nor start typing it again.
    w.frames(3);
    EXPECT_EQ(shown(), "Dig here");
    o->setActive(false);
    o->setActive(true);  // after that, typing from the first character again
    EXPECT_EQ(shown(), "D");
    w.step();
    EXPECT_EQ(shown(), "Di");
    // Six characters are left after "Di", so ten frames finish the text with some to spare.
    w.frames(10);
    EXPECT_EQ(shown(), "Dig here");
    EXPECT_FALSE(tw->typing());
}

TEST_F(Widgets, SteeringWheelStopsAt160AndReturnsAt250DegreesASecond) {
    engine::SceneObject* canvas = w.rt().createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    canvas->addComponent<engine::LayoutRect>();
    engine::SceneObject* o = w.rt().createObject("Wheel");
    o->transform().setParent(&canvas->transform(), false);
    auto* lr = o->addComponent<engine::LayoutRect>();
    lr->sizeDelta = engine::Vec2(300, 300);
    auto* wheel = o->addComponent<UisteeringController>();
    // A frame lays out the canvas before the wheel's centre is read from it.
    w.step();
    engine::Vec2 c = lr->screenCenter();
    // A screen point `deg` degrees clockwise from the top of the wheel and `r` pixels from its
    // centre. Sine goes to x and cosine to y, so 0 is straight up and 90 is to the right.
    auto at = [&](float deg, float r) {
        float a = deg / 57.29578f;
        return engine::Vec2(c.x + r * std::sin(a), c.y + r * std::cos(a));
    };
    engine::PointerEvent e;
    e.position = at(0, 100);
    wheel->onPointerDown(e);
    // Round the right side, past the stop: 170 degrees clockwise from the top.
    for (float deg = 10; deg <= 170; deg += 10) {
        e.position = at(deg, 100);
        wheel->onDrag(e);
    }
    // The pointer is still down during this frame, so the wheel must hold its angle and not start
    // back.
    w.step();
    EXPECT_FLOAT_EQ(wheel->angle(), 160);
    EXPECT_FLOAT_EQ(wheel->SteeringHorizantleValue, 1);
    // Within 20 pixels of the centre nothing turns.
    e.position = at(90, 15);
    // Had this point counted, the pointer's move from 170 back to 90 degrees would have turned the
    // wheel away from the stop.
    wheel->onDrag(e);
    EXPECT_FLOAT_EQ(wheel->angle(), 160);
    e.position = at(170, 100);
    wheel->onPointerUp(e);
    // 0.6 s at 250 degrees a second takes off 150 of the 160 degrees and leaves about 10.
    w.run(0.6, 0.01);
    EXPECT_GT(wheel->angle(), 0);
    EXPECT_NEAR(wheel->angle(), 160 - 250 * 0.6f, 0.5f);
    // The last 10 degrees need only 0.04 s. The wheel has to stop at exactly 0 and not swing over
    // to the other side.
    w.run(0.05, 0.01);
    EXPECT_FLOAT_EQ(wheel->angle(), 0);
    EXPECT_FLOAT_EQ(wheel->SteeringHorizantleValue, 0);

    // The left side turns the other way.
    e.position = at(0, 100);
    wheel->onPointerDown(e);
    for (float deg = -10; deg >= -90; deg -= 10) {
        e.position = at(deg, 100);
        wheel->onDrag(e);
    }
    // -90 is short of the stop, so the value is the plain fraction -90 / 160 = -0.5625.
    w.step();
    EXPECT_NEAR(wheel->angle(), -90, 0.01f);
    EXPECT_NEAR(wheel->SteeringHorizantleValue, -90.0f / 160.0f, 1e-4f);
}

TEST_F(Widgets, LifecycleEventsParallaxAndClickNames) {
    engine::SceneObject* o = w.rt().createObject("Probe");
    auto* ev = o->addComponent<OnLifecycleEvents>();
    int enables = 0, disables = 0;
    // The listeners are added after the component was first enabled, so only the switch off and on
    // below is counted.
    ev->Enable.addListener([&](const engine::Value&) { ++enables; });
    ev->Disable.addListener([&](const engine::Value&) { ++disables; });
    o->setActive(false);
    o->setActive(true);
    EXPECT_EQ(enables, 1);
    EXPECT_EQ(disables, 1);

    engine::SceneObject* cam = w.rt().createObject("Cam");
    engine::SceneObject* layer = w.rt().createObject("Layer");
    auto* p = layer->addComponent<Parallax>();
    p->cam = engine::Ref<engine::Transform>(&cam->transform());
    layer->transform().setPosition(engine::Vec3(1, 2, 3));
    // The camera moves in both axes for ten frames and ends at (9, 9), while the layer must not
    // follow.
    for (int k = 0; k < 10; ++k) {
        cam->transform().setPosition(engine::Vec3(float(k), float(k), 0));
        w.step();
    }
    EXPECT_EQ(layer->transform().position(), engine::Vec3(1, 2, 3));  // both factors 0
    p->distanceX = 0.5f;
    p->smoothingX = 60;  // a whole step each frame at 60 fps
    // A frame with the camera unmoved comes first, so the next one measures the 2 units from 9 to
    // 11 alone.
    cam->transform().setPosition(engine::Vec3(9, 9, 0));
    w.step();
    cam->transform().setPosition(engine::Vec3(11, 9, 0));
    w.step();
    EXPECT_NEAR(layer->transform().position().x, 0, 1e-4f);  // 0.5 x (9 - 11) added to 1
    EXPECT_FLOAT_EQ(layer->transform().position().y, 2);

    auto* click = o->addComponent<OnClickEvents>();
    // Starts at a type other than COINS, so that both the untouched and the changed case can be
    // seen.
    Variables::_rewardedAdType = Variables::RewardedType::REVIVE;
    click->buttonName = "shop";
    click->CustomClickUp();
    EXPECT_EQ(Variables::_rewardedAdType, Variables::RewardedType::REVIVE);
    click->buttonName = "CoinsWatchVideo";
    click->CustomClickUp();
    EXPECT_EQ(Variables::_rewardedAdType, Variables::RewardedType::COINS);
}

}  // namespace

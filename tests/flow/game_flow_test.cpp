// Start-up and scene flow through the real scenes: the intro, the start-up scene, the menu scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio_env/sounds_manager.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/stores.hpp"
#include "engine/services/analytics.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "flow/game_manager.hpp"
#include "flow/loading.hpp"
#include "flow/references.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/game_quality_settings.hpp"
#include "ui/ui_manager.hpp"

namespace {

// Content that breaks after the start-up check (or that it could not see) fails as the level spawns: the
// level never starts, and the player is back at the main menu with the line.
TEST(BrokenLevel, NeverStartsAndTheMainMenuShowsTheBrokenFilesLine) {
    testing_support::TempDir dir;
    const std::string assets = dir.path() + "/assets";
    std::filesystem::copy(testing_support::realAssets(), assets, std::filesystem::copy_options::recursive);
    std::ofstream(assets + "/templates/levels/level00.json", std::ios::trunc)
        << R"({"name": "Level00", "chi)";
    testing_support::TestWorld w(assets);
    ASSERT_TRUE(w.bootToMenuScene());
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    Variables::selectedLevel = 0;
    GameManager::Instance->LoadLoadingScreen();  // as the level list's Play button does
    ASSERT_TRUE(w.stepUntil([] { return References::levelbroken; }));
    bool reached = false;
    for (auto& e : w.rt().trace().named("scene_loaded")) reached |= e["name"] == "GamePlayScene";
    EXPECT_TRUE(reached);

    std::string line;
    for (auto& l : w.logs().lines())
        if (l.level == engine::LogLevel::Error && line.empty()) line = l.text;
    EXPECT_EQ(line.rfind("templates/levels/level00.json: /: invalid JSON: ", 0), 0u) << line;
    engine::SceneObject* notice = w.rt().find("GameManager")->findChild("Notice");
    ASSERT_TRUE(
        w.stepUntil([&] { return w.rt().activeScene().name == "MenuScene" && notice->activeSelf(); }));
    EXPECT_EQ(notice->findChild("Text")->getComponent<engine::Text>()->text, "Broken content: " + line);
    EXPECT_EQ(UIManager::instance->currentMenu().name, "MainMenu");
    EXPECT_TRUE(w.rt().find("GameManager")->findChild("MainMenu")->activeSelf());
    // It never started: no start, no clock, no HUD.
    EXPECT_TRUE(w.rt().trace().named("level_started").empty());
    EXPECT_FALSE(References::levelstart);
    for (auto& e : w.rt().trace().named("menu_shown")) EXPECT_NE(e["name"], "HUD");
}

struct Flow : ::testing::Test {
    std::unique_ptr<testing_support::TestWorld> w;
    testing_support::TempDir data;  // outlives the worlds, like the player's folder between launches

    // A launch of the game over `data`, up to the main menu, on a machine whose GL renderer has this name
    // (none: headless).
    void launch(const std::string& glRenderer = "") {
        w.reset();
        w = std::make_unique<testing_support::TestWorld>();
        w->attachGame(data.path(), glRenderer);
        ASSERT_TRUE(w->rt().loadBuildList());
        ASSERT_TRUE(w->rt().loadScene(0));
        for (int i = 0; i < 600 && w->rt().activeScene().name != "MenuScene"; ++i) w->step();
        ASSERT_EQ(w->rt().activeScene().name, "MenuScene");
        w->step();
    }
    float level(const char* p) {
        float db = 99;
        w->rt().system<engine::AudioSystem>()->mixer().getFloat(p, db);
        return db;
    }
    engine::Trace& trace() { return w->rt().trace(); }
};

TEST_F(Flow, BootGoesThroughTheStartupScenesToTheMainMenu) {
    launch();
    auto loaded = trace().named("scene_loaded");
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]["index"], 0);
    EXPECT_EQ(loaded[1]["name"], "Plugins");
    EXPECT_EQ(loaded[2]["name"], "MenuScene");
    auto shown = trace().named("menu_shown");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()["name"], "MainMenu");
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_TRUE(GameManager::Instance->object().persistent());
    EXPECT_EQ(w->rt().system<engine::Input>()->vehicleSettings().controllerType,
              engine::ControllerType::Mobile);
    auto* analytics = w->rt().system<engine::Analytics>();
    EXPECT_TRUE(analytics->initialized());
    // The analytics sink's file is in the data folder from the first launch on.
    EXPECT_EQ(analytics->path(), engine::joinPath(data.path(), "analytics.jsonl"));
    EXPECT_TRUE(engine::readFile(analytics->path()).value_or("").find("\"session\"") != std::string::npos);
    EXPECT_FLOAT_EQ(w->rt().time().timeScale(), 1.0f);
}

TEST_F(Flow, StartUpShowsALoadingScreenAndNoButtonUntilTheMainMenu) {
    // Does by hand what launch() does, because launch() would run past the very frames this test
    // has to look at.
    w = std::make_unique<testing_support::TestWorld>();
    w->attachGame(data.path());
    ASSERT_TRUE(w->rt().loadBuildList());
    ASSERT_TRUE(w->rt().loadScene(0));
    int frames = 0;
    for (; frames < 600 && w->rt().activeScene().name != "MenuScene"; ++frames) {
        w->step();
        // The step may have just entered the menu scene, where buttons are allowed, so that frame
        // is not checked.
        if (w->rt().activeScene().name == "MenuScene") break;
        SCOPED_TRACE(w->rt().activeScene().name + " frame " + std::to_string(frames));
        std::vector<engine::Button*> buttons;
        w->rt().findObjectsOfType(buttons);
        for (auto* b : buttons) ADD_FAILURE() << "a button shows: " << b->object().name();
        // Something covers the screen: the intro's loading look, then the loading screen.
        engine::SceneObject* cover = w->rt().find("Canvas/Splash");
        if (!cover) cover = w->rt().find("GameManager/Loading");
        EXPECT_TRUE(cover && cover->activeInHierarchy());
    }
    EXPECT_GT(frames, 30);  // the start-up scene stays up for a while: the check above saw it
    w->step();
    engine::SceneObject* gm = w->rt().find("GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_FALSE(gm->findChild("Loading")->activeInHierarchy());
    EXPECT_TRUE(gm->findChild("StoreButton")->activeInHierarchy());
}

TEST_F(Flow, FirstLaunchSavesTheProfileOnceAndWritesTheSettingsFile) {
    launch();
    auto& profile = w->rt().system<engine::Stores>()->profile;
    EXPECT_EQ(profile.writes(), 1);
    // The saved value is already true while the one in memory is still false: this run counts as
    // the first, and the next one reads back true.
    EXPECT_TRUE(profile.getBool("firstTimeGameLaunch"));
    EXPECT_FALSE(UserPrefs::firstTimeGameLaunch);
    EXPECT_TRUE(engine::fileExists(data.path() + "/DataBase"));
    EXPECT_TRUE(w->logs().contains("not found!"));
    auto coins = trace().named("coins_changed");
    // The opening balance of 250 is granted in a single change, not built up or repeated.
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]["balance"], "Coins");
    EXPECT_EQ(coins[0]["new"], 250);
}

TEST_F(Flow, GameQualityAppliesToEveryQualityComponentAndIgnoresUnknownValues) {
    launch();
    auto* cam = w->rt().createObject("Cam");
    auto* camera = cam->addComponent<engine::Camera>();
    auto* layer = cam->addComponent<engine::PostProcessLayer>();
    auto* volume = cam->addComponent<engine::PostProcessVolume>();
    auto* q = cam->addComponent<GameQualitySettings>();
    // Med comes last on purpose of the check after the loop, which expects its 500 to survive an
    // unknown level. It is also the mixed case: post-processing on, occlusion off.
    struct Case {
        Quality level;
        bool post, occlusion;
        float farClip;
    } cases[] = {{Quality::High, true, true, 1200},
                 {Quality::Low, false, false, 260},
                 {Quality::Med, true, false, 500}};
    for (auto& c : cases) {
        GameManager::Instance->GameQuality(c.level);
        EXPECT_EQ(layer->enabled(), c.post);
        EXPECT_EQ(volume->ambientOcclusion, c.occlusion);
        EXPECT_FLOAT_EQ(q->farClip(), c.farClip);
        EXPECT_FLOAT_EQ(camera->farClipPlane, c.farClip);
    }
    // 7 matches none of the three levels above, so the far distance must stay as Med left it.
    GameManager::Instance->GameQuality(static_cast<Quality>(7));
    EXPECT_FLOAT_EQ(q->farClip(), 500);  // unchanged
}

TEST_F(Flow, ASoftwareRendererStartsAFirstLaunchAtLowAndTheSettingsStillChangeIt) {
    const std::string llvmpipe = "llvmpipe (LLVM 15.0.7, 256 bits)";
    launch(llvmpipe);
    EXPECT_EQ(DataBase::shared()._data.quality, Quality::Low);
    w->finishSaves();
    DataBase::Data onDisk;
    ASSERT_TRUE(DataBase::fromJson(engine::readFile(data.path() + "/DataBase").value_or(""), onDisk));
    EXPECT_EQ(onDisk.quality, Quality::Low);
    // The player picks High on the settings screen; the record reaches its file on pause.
    UIManager::instance->SwitchMenu("Setting");
    w->step();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(w->click("GameManager/Setting/Rows/Quality/Change"));
    EXPECT_EQ(DataBase::shared()._data.quality, Quality::High);
    w->rt().notifyPause(true);
    w->finishSaves();
    // The next launch on the same machine keeps the player's choice.
    launch(llvmpipe);
    EXPECT_EQ(DataBase::shared()._data.quality, Quality::High);
}

TEST_F(Flow, ALaterLaunchDoesNotSaveAtStartAndSoundOffMutes) {
    launch();
    // Changed in memory and saved, so the second launch can only know about it from the data
    // folder.
    UserPrefs::isSound = false;
    UserPrefs::isMusic = false;
    UserPrefs::Save();
    launch();  // the same data folder
    // The store belongs to the new world and its count starts again, so 0 means this launch wrote
    // nothing.
    EXPECT_EQ(w->rt().system<engine::Stores>()->profile.writes(), 0);
    EXPECT_TRUE(UserPrefs::firstTimeGameLaunch);
    EXPECT_FALSE(UserPrefs::isSound);
    EXPECT_FLOAT_EQ(level("MusicVol"), -60.0f);  // muted before the menu opened, and it stays so
    EXPECT_FLOAT_EQ(level("CarVol"), -60.0f);
    EXPECT_FALSE(w->logs().contains("not found!"));
}

TEST_F(Flow, LoadsGoBehindTheLoadingScreenWithTruncatedPercentages) {
    launch();
    // The reference stays valid through the scene changes below because the controller's object is
    // persistent.
    GameManager& gm = *GameManager::Instance;
    UserPrefs::isSound = true;
    float before = level("MusicVol");
    gm.LoadVehicalSelectionMenu();  // leaves the sound alone
    EXPECT_FLOAT_EQ(level("MusicVol"), before);
    EXPECT_EQ(UIManager::instance->currentMenu().name, "Loading");
    auto* loading = w->rt().findObjectOfType<Loading>();
    ASSERT_NE(loading, nullptr);
    // One frame lets the loading screen write its first label.
    w->step();
    EXPECT_EQ(loading->Percentage->text, "0 %");
    std::vector<std::string> labels;
    for (int i = 0; i < 120 && w->rt().activeScene().name != "Garage"; ++i) {
        // The label is collected on every frame of the load, so a fraction that showed only
        // briefly would still be caught by the search for a dot.
        w->step();
        labels.push_back(loading->Percentage->text);
    }
    EXPECT_EQ(w->rt().activeScene().name, "Garage");
    for (auto& l : labels) EXPECT_EQ(l.find('.'), std::string::npos) << l;
    int pictures = 0;
    // Each active picture adds 1, so the sum is the number showing.
    for (auto& p : loading->loadingImages) pictures += p->activeSelf();
    EXPECT_EQ(pictures, 1);

    // However many times it is shown, one picture covers the load.
    for (int load = 0; load < 6; ++load) {
        // Going to another menu and back shows the loading screen afresh. If an earlier picture
        // were left on, the count would climb above 1 within the six rounds.
        UIManager::instance->SwitchMenu("HUD");
        UIManager::instance->SwitchMenu("Loading");
        pictures = 0;
        for (auto& p : loading->loadingImages) pictures += p->activeSelf();
        EXPECT_EQ(pictures, 1) << "showing " << load;
    }

    // The level is read straight after the call, with no frame in between, so the muting cannot be
    // left to the load itself.
    gm.SelectHomeScene();  // sound on: muted before loading
    EXPECT_FLOAT_EQ(level("MusicVol"), -60.0f);
    for (int i = 0; i < 120 && w->rt().activeScene().name != "MenuScene"; ++i) w->step();
    EXPECT_EQ(w->rt().activeScene().name, "MenuScene");

    gm.SelectGameplayScene(7);  // the index is ignored: always the gameplay scene
    // Checked on the pending load, without waiting for it: 7 was asked for, yet build index 4 is
    // on its way.
    EXPECT_EQ(gm.operation->scene().buildIndex, 4);
}

TEST_F(Flow, PauseAndResumeSaveTheSettingsAndFocusIsLogged) {
    launch();
    trace().clearCapture();
    w->rt().notifyPause(true);
    w->rt().notifyPause(false);
    w->rt().notifyFocus(false);
    // Both ask for a save; the second takes the place of the first, still waiting, so one write holds
    // both.
    auto queued = trace().named("save_queued");
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]["file"], "DataBase");
    EXPECT_EQ(queued[1]["file"], "DataBase");
    EXPECT_TRUE(trace().named("file_saved").empty());  // nothing is written inside the calls
    w->finishSaves();
    auto saved = trace().named("file_saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["file"], "DataBase");
    EXPECT_EQ(saved[0]["save"], queued[1]["save"]);
    EXPECT_TRUE(w->logs().has(engine::LogLevel::Info, "OnApplicationPause True"));
    EXPECT_TRUE(w->logs().has(engine::LogLevel::Info, "OnApplicationPause False"));
    EXPECT_TRUE(w->logs().has(engine::LogLevel::Info, "OnApplicationFocus False"));
}

TEST_F(Flow, AStartupSceneLoadedAgainLeavesTheFirstControllerInCharge) {
    launch();
    // The reference is tested again at the end, to show that the first controller is still alive
    // and not merely replaced by an equal one.
    engine::Ref<GameManager> first = GameManager::Instance;
    auto& profile = w->rt().system<engine::Stores>()->profile;
    // The count is taken before the scene is loaded again, since start-up has already written
    // once.
    int writes = profile.writes();
    ASSERT_TRUE(w->rt().loadScene(1));
    // Two frames give a second controller time to start and be removed before the tagged objects
    // are counted.
    w->step();
    w->step();
    EXPECT_TRUE(first);
    EXPECT_EQ(GameManager::Instance.get(), first.get());
    std::vector<engine::SceneObject*> tagged;
    w->rt().findAllWithTag("GameManager", tagged);
    EXPECT_EQ(tagged.size(), 1u);
    EXPECT_EQ(profile.writes(), writes);  // nothing loaded or saved twice
}

}  // namespace

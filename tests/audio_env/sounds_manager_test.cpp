// The sound manager's mixer levels and effects.
#include <gtest/gtest.h>

#include "audio_env/sounds_manager.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "state/game_context.hpp"
#include "state/user_prefs.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Runs a SoundsManager on a real AudioSystem and reads the outcome back from the mixer and the two
// audio sources. SetUp fills in the manager's sources, clip names and data by hand, then steps one
// frame so its start code sees them. The tests call the manager, let time pass where a delay
// matters, and compare the MusicVol, SfxVol, CarVol and VfxVol levels in decibels. The sound and
// music switches are statics of UserPrefs, shared by all tests, so they are reset before each one.
struct Sounds : ::testing::Test {
    testing_support::TestWorld w{testing_support::realAssets()};
    engine::AudioSystem* audio = nullptr;
    DataBase db;
    SoundsManager* sm = nullptr;
    engine::AudioSource* effects = nullptr;
    engine::AudioSource* music = nullptr;

    void SetUp() override {
        GameContext::setRuntime(&w.rt());
        SoundsManager::resetStatics();
        UserPrefs::resetStatics();
        audio = w.rt().addSystem(std::make_unique<engine::AudioSystem>(w.rt(), engine::AudioOptions{}));
        // Every -20 expected below comes from this value, which must be in place before the step
        // that starts the manager.
        db._data.MusicVolume = -20;
        engine::SceneObject* o = w.rt().createObject("SoundsManager");
        effects = o->addComponent<engine::AudioSource>();
        effects->playOnAwake = false;
        engine::SceneObject* m = w.rt().createObject("Music", &o->transform());
        music = m->addComponent<engine::AudioSource>();
        music->playOnAwake = false;
        sm = o->addComponent<SoundsManager>();
        sm->EffectSource = effects;
        sm->MainMusicSource = music;
        sm->MasterVol.name = "Main";
        sm->data = &db;
        sm->TapSound = "tap";
        sm->Blast = "blast";
        sm->LevelComplete = "level_complete";
        sm->MenuMusic = "music_menu";
        sm->GameplayMusic = "music_gameplay";
        w.step();  // start: the four levels take the master volume
    }
    void TearDown() override {
        SoundsManager::resetStatics();
        GameContext::setRuntime(nullptr);
    }
    float level(const char* name) {
        // No test expects 99, so a read that leaves it untouched fails the comparison too.
        float decibels = 99;
        EXPECT_TRUE(audio->mixer().getFloat(name, decibels));
        return decibels;
    }
    void expectLevels(float musicDb, float sfx, float car, float vfx) {
        EXPECT_FLOAT_EQ(level("MusicVol"), musicDb);
        EXPECT_FLOAT_EQ(level("SfxVol"), sfx);
        EXPECT_FLOAT_EQ(level("CarVol"), car);
        EXPECT_FLOAT_EQ(level("VfxVol"), vfx);
    }
};

TEST_F(Sounds, StartSetsTheMasterVolumeAndMuteLeavesEffectsAlone) {
    expectLevels(-20, -20, -20, -20);
    sm->MuteSound();
    expectLevels(-60, -20, -60, -60);
    sm->UnMuteSound();
    expectLevels(-20, -20, -20, -20);
    EXPECT_EQ(SoundsManager::Instance(), sm);
}

TEST_F(Sounds, LevelCompleteMutesPlaysBothClipsAndRestoresTwoSecondsLater) {
    sm->Level_Complete();
    expectLevels(-60, -20, -60, -60);
    EXPECT_EQ(effects->activeOneShots(), 2);
    // 1.9 s and then 2.1 s in all bracket the two-second wait from both sides.
    w.run(1.9);
    EXPECT_FLOAT_EQ(level("MusicVol"), -60);
    w.run(0.2);
    expectLevels(-20, -20, -20, -20);
}

TEST_F(Sounds, ThePendingUnmuteHonoursTheSoundSwitchAndALaterMute) {
    struct Case {
        const char* what;
        bool soundOn;
        bool muteAgain;  // something mutes (a load) one second after the result
        float musicAfter;
    } cases[] = {
        {"sound on", true, false, -20}, {"sound off", false, false, -60}, {"muted again", true, true, -60}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one manager, and the one before may have ended muted at -60.
        sm->UnMuteSound();
        UserPrefs::isSound = true;
        sm->Level_Complete();
        // The switch changes after the call, so the pending unmute has to read it when the wait
        // ends.
        UserPrefs::isSound = c.soundOn;
        w.run(1.0);
        // This mute lands at 1 s, the unmute falls due at 2 s, and the levels are read at 2.5 s.
        if (c.muteAgain) sm->MuteSound();
        w.run(1.5);
        expectLevels(c.musicAfter, -20, c.musicAfter, c.musicAfter);
    }
}

TEST_F(Sounds, TapIsAOneShotAndMusicFollowsTheMusicSwitch) {
    sm->Tap();
    sm->Tap();
    EXPECT_EQ(effects->activeOneShots(), 2);  // overlapping
    UserPrefs::isMusic = false;
    sm->PlayMenuBGSound();
    EXPECT_TRUE(music->isPlaying());
    // With the switch off the music still plays, only muted, so UnMuteMusic needs no restart.
    EXPECT_TRUE(music->mute);
    EXPECT_EQ(music->clip.name, "music_menu");
    sm->UnMuteMusic();
    EXPECT_FALSE(music->mute);
    sm->PlayGamePlaySound();
    EXPECT_EQ(music->clip.name, "music_gameplay");
}

}  // namespace

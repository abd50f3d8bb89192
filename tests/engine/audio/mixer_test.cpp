/*
 * Checks how the mixer turns decibel settings into linear gains. Levels are set by exposed
 * parameter name or by group index, clamped to a fixed range, and read back either in decibels or
 * as the gain applied to a group. A group's gain includes the master's, so the tests also show
 * that the two multiply.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.hpp"

namespace {

using engine::AudioMixer;

TEST(AudioMixer, DecibelsToGain) {
    struct Case {
        float dB, gain;
    } cases[] = {{0, 1},       {-6.0206f, 0.5f},     {-20, 0.1f}, {-40, 0.01f}, {-60, 0.001f},
                 {6.0206f, 2}, {-79.9f, 1.0116e-4f}, {-80, 0},    {-200, 0}};
    // Gain is 10^(dB / 20), so -20 dB gives 0.1. At -80 and below it is cut to 0, though -79.9
    // still gives a small gain. The added 1e-7 keeps the tolerance above zero where the expected
    // gain is 0.
    for (auto c : cases) EXPECT_NEAR(engine::decibelsToGain(c.dB), c.gain, c.gain * 1e-3f + 1e-7f) << c.dB;
}

TEST(AudioMixer, ExposedParametersSetAndReadByName) {
    AudioMixer m;
    const char* names[] = {"MusicVol", "SfxVol", "CarVol", "VfxVol"};
    const int groups[] = {AudioMixer::Music, AudioMixer::Sfx, AudioMixer::Car, AudioMixer::Vfx};
    for (int i = 0; i < 4; ++i) {
        // Starts at 1 so that reading 0 proves getFloat wrote the value.
        float v = 1;
        ASSERT_TRUE(m.getFloat(names[i], v));
        EXPECT_EQ(v, 0.0f) << names[i];
        // Gives the groups -10, -20, -30 and -40 dB; distinct values expose a parameter wired to
        // the wrong group.
        ASSERT_TRUE(m.setFloat(names[i], -10.0f * static_cast<float>(i + 1)));
    }
    // Each parameter drives its own group only.
    for (int i = 0; i < 4; ++i) {
        float v = 0;
        ASSERT_TRUE(m.getFloat(names[i], v));
        EXPECT_EQ(v, -10.0f * static_cast<float>(i + 1));
        EXPECT_NEAR(m.groupGain(groups[i]), engine::decibelsToGain(-10.0f * static_cast<float>(i + 1)),
                    1e-6f);
    }
    EXPECT_EQ(m.groupGain(AudioMixer::Master), 1.0f);
}

TEST(AudioMixer, UnknownParameterFailsAndChangesNothing) {
    AudioMixer m;
    ASSERT_TRUE(m.setFloat("SfxVol", -12));
    float v = 42;
    for (const char* bad : {"", "sfxvol", "Sfx", "MasterVol", "SfxVol "}) {
        EXPECT_FALSE(m.setFloat(bad, -30)) << bad;
        EXPECT_FALSE(m.getFloat(bad, v)) << bad;
    }
    // Failed reads must leave the caller's variable alone.
    EXPECT_EQ(v, 42);
    ASSERT_TRUE(m.getFloat("SfxVol", v));
    EXPECT_EQ(v, -12);
}

TEST(AudioMixer, ValuesClampAndMasterScalesEveryGroup) {
    AudioMixer m;
    float v = 0;
    m.setFloat("MusicVol", -500);
    m.getFloat("MusicVol", v);
    EXPECT_EQ(v, AudioMixer::kSilentDb);
    EXPECT_EQ(m.groupGain(AudioMixer::Music), 0.0f);
    m.setFloat("CarVol", 90);
    m.getFloat("CarVol", v);
    EXPECT_EQ(v, AudioMixer::kMaxDb);

    m.setGroupDb(AudioMixer::Master, -6.0206f);
    m.setFloat("VfxVol", -6.0206f);
    // -6.0206 dB is a gain of 0.5, so master and group together give 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(m.groupGain(AudioMixer::Vfx), 0.25f, 1e-4f);
    EXPECT_NEAR(m.groupGain(AudioMixer::Master), 0.5f, 1e-4f);
    EXPECT_EQ(AudioMixer::findGroup("Car"), AudioMixer::Car);
    EXPECT_EQ(AudioMixer::findGroup("car"), -1);
}

}  // namespace

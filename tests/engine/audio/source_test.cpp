/*
 * Exercises playback of audio sources: timing, pitch, looping, pausing, one-shots, muting and the
 * mixed output. Tests about duration advance the world's clock and look at isPlaying and time.
 * Tests about sound call mix directly, which fills an interleaved stereo buffer and itself moves
 * the playing sources forward. The sources get clips built in code with known sample values, so
 * the expected output can be worked out by hand.
 */
#include <cmath>

#include "tests/engine/audio/audio_fixture.hpp"

namespace {

using audio_test::AudioWorld;
using audio_test::constantClip;
using audio_test::kRate;
using audio_test::makeClip;

TEST_F(AudioWorld, PitchedSourceFinishesInLengthOverPitch) {
    struct Case {
        float pitch;
        double length;
        int clipRate;
    } cases[] = {{1, 1.0, kRate}, {2, 1.0, kRate}, {0.5f, 0.6, kRate}, {1.5f, 0.9, 44100}, {2, 0.8, 44100}};
    for (auto c : cases) {
        auto* s = source(constantClip("c", c.length, 0.5f, c.clipRate));
        s->pitch = c.pitch;
        s->Play();
        // A clip of 0.9 s at pitch 1.5 ends after 0.6 s. The clip's own sample rate must not
        // change this, hence the 44100 Hz rows.
        const double end = c.length / c.pitch;
        world.run(end - 0.05);
        EXPECT_TRUE(s->isPlaying()) << "pitch " << c.pitch << " rate " << c.clipRate;
        // The position is measured in clip seconds, not elapsed ones: with pitch 2, 0.45 s of
        // running reads as 0.9.
        EXPECT_NEAR(s->time(), (end - 0.05) * c.pitch, 0.02) << c.pitch;
        world.run(0.1);
        EXPECT_FALSE(s->isPlaying()) << "pitch " << c.pitch << " rate " << c.clipRate;
        EXPECT_EQ(s->time(), 0.0);
    }
}

TEST_F(AudioWorld, OneShotsOverlapAndEachEndsOnTime) {
    // One-shots bring their own clips, so the source needs none.
    auto* s = source(nullptr);
    auto a = constantClip("a", 0.5), b = constantClip("b", 0.5);
    s->PlayOneShot(a);
    world.run(0.2);
    s->PlayOneShot(b, 0.5f);
    world.run(0.1);  // 0.3 s: both sound
    EXPECT_EQ(s->activeOneShots(), 2);
    EXPECT_TRUE(s->isPlaying());
    world.run(0.25);  // 0.55 s: the first is over
    EXPECT_EQ(s->activeOneShots(), 1);
    world.run(0.2);  // 0.75 s: both over
    EXPECT_EQ(s->activeOneShots(), 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioWorld, OneShotsAddUpInTheMixAndStopEndsThem) {
    auto* s = source(nullptr);
    s->PlayOneShot(constantClip("a", 1.0, 0.25f));
    s->PlayOneShot(constantClip("b", 1.0, 0.25f), 2.0f);
    float buf[2 * 64];
    audio->mix(buf, 64);
    // Index 10 is the left sample of frame 5. The sum is 0.25 + 0.25 * 2 = 0.75, so a one-shot
    // volume above 1 amplifies.
    EXPECT_NEAR(buf[10], 0.75f, 1e-6f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    audio->mix(buf, 64);
    EXPECT_EQ(buf[10], 0.0f);
}

TEST_F(AudioWorld, LoopKeepsPlayingAndWraps) {
    auto* s = source(constantClip("loop", 0.5));
    s->loop = true;
    s->Play();
    world.run(2.3);
    EXPECT_TRUE(s->isPlaying());
    // 2.3 s is four passes of 0.5 s plus 0.3 s.
    EXPECT_NEAR(s->time(), 0.3, 0.02);
    s->loop = false;  // the current pass still ends it
    // From 0.3 s another 0.3 s crosses the end at 0.5 s, where the source now stops instead of
    // wrapping.
    world.run(0.3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioWorld, PauseHoldsThePosition) {
    auto* s = source(constantClip("c", 1.0));
    s->Play();
    world.run(0.3);
    s->Pause();
    world.run(1.0);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3, 0.02);
    s->UnPause();
    world.run(0.2);
    EXPECT_NEAR(s->time(), 0.5, 0.02);
}

TEST_F(AudioWorld, MuteSilencesTheMixButPositionAdvances) {
    auto* s = source(constantClip("c", 1.0, 0.5f));
    s->mute = true;
    s->Play();
    float buf[2 * 480];
    audio->mix(buf, 480);
    for (float v : buf) ASSERT_EQ(v, 0.0f);
    // 480 frames at 48 kHz are 0.01 s. The position follows the frames mixed, with no world step
    // involved.
    EXPECT_NEAR(s->time(), 0.01, 1e-9);
    s->mute = false;
    audio->mix(buf, 480);
    EXPECT_NEAR(buf[0], 0.5f, 1e-6f);
    EXPECT_NEAR(s->time(), 0.02, 1e-9);
}

TEST_F(AudioWorld, SourceOnInactiveObjectStops) {
    auto* s = source(constantClip("c", 5.0));
    s->loop = true;
    s->Play();
    s->PlayOneShot(constantClip("o", 5.0));
    world.run(0.1);
    ASSERT_TRUE(s->isPlaying());
    s->object().setActive(false);
    // No frame has run since the deactivation, so both the looping clip and the one-shot must end
    // inside setActive, and the source must leave the system's list.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio->sourceCount(), 0u);
    s->object().setActive(true);  // playOnAwake is off: it stays quiet
    world.run(0.1);
    EXPECT_FALSE(s->isPlaying());
    s->playOnAwake = true;
    // With playOnAwake on, enabling the component starts playback, not just the first awakening.
    s->setEnabled(false);
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioWorld, MixedBufferIsToneTimesVolumeTimesGroupGain) {
    // A 1 kHz tone of amplitude 0.8 at volume 0.5 through Sfx at -6 dB, plus a DC source in a silenced
    // Music group that must add nothing.
    auto tone = makeClip("tone", 1.0, [](int i) {
        return 0.8f * std::sin(2 * 3.14159265f * 1000 * static_cast<float>(i) / static_cast<float>(kRate));
    });
    auto* s = source(tone, "Sfx");
    s->volume = 0.5f;
    s->Play();
    auto* quiet = source(constantClip("dc", 1.0, 0.9f), "Music");
    quiet->Play();
    ASSERT_TRUE(audio->mixer().setFloat("SfxVol", -6.0206f));
    ASSERT_TRUE(audio->mixer().setFloat("MusicVol", -80));
    float buf[2 * 96];
    audio->mix(buf, 96);
    for (int i = 0; i < 96; ++i) {
        // The two factors of 0.5 are the source volume and the Sfx gain, since -6.0206 dB halves
        // the amplitude.
        float want = 0.8f *
                     std::sin(2 * 3.14159265f * 1000 * static_cast<float>(i) / static_cast<float>(kRate)) *
                     0.5f * 0.5f;
        // A mono clip goes to both output channels at the same level.
        ASSERT_NEAR(buf[2 * i], want, 1e-4f) << i;
        ASSERT_NEAR(buf[2 * i + 1], want, 1e-4f) << i;
    }
    EXPECT_TRUE(quiet->isPlaying());  // silenced, not stopped
}

TEST_F(AudioWorld, PitchResamplesByLinearInterpolationAndMixClamps) {
    // Frame i holds i / 1000, so a sample value reveals the position it was read from. At pitch
    // 0.5, output frame 3 reads position 1.5 and must give 0.0015, halfway between frames 1 and 2.
    auto ramp = makeClip("ramp", 0.01, [](int i) { return static_cast<float>(i) / 1000.0f; });
    auto* s = source(ramp);
    s->pitch = 0.5f;
    s->Play();
    // Created but not yet played, so the first mix contains the ramp alone.
    auto* loud = source(constantClip("dc", 1.0, 0.9f));
    float buf[2 * 8];
    audio->mix(buf, 8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(buf[2 * i], static_cast<float>(i) * 0.5f / 1000.0f, 1e-6f) << i;
    loud->Play();
    loud->PlayOneShot(constantClip("dc2", 1.0, 0.9f));
    // The two constant signals add up to 1.8 before the ramp is added, so the output must be cut
    // to 1.
    audio->mix(buf, 8);
    EXPECT_EQ(buf[0], 1.0f);
}

TEST_F(AudioWorld, StereoClipKeepsItsChannels) {
    std::vector<float> lr = {0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f};
    auto* s = source(std::make_shared<engine::AudioClip>("st", kRate, 2, lr));
    s->Play();
    float buf[2 * 2];
    audio->mix(buf, 2);
    EXPECT_NEAR(buf[0], 0.25f, 1e-6f);
    EXPECT_NEAR(buf[1], -0.5f, 1e-6f);
}

TEST_F(AudioWorld, OneShotSlotsRecycleTheOldest) {
    auto* s = source(nullptr);
    for (int i = 0; i < engine::AudioSource::kMaxOneShots; ++i)
        s->PlayOneShot(constantClip("x", 10.0, 0.01f));
    world.run(0.5);
    // All slots are taken, so this replaces one of the older one-shots and the count stays at the
    // limit. Had it been refused, the count would not drop after the next run.
    s->PlayOneShot(constantClip("short", 0.2, 0.01f));
    EXPECT_EQ(s->activeOneShots(), engine::AudioSource::kMaxOneShots);
    world.run(0.3);  // the newcomer played out; the seven older ones go on
    EXPECT_EQ(s->activeOneShots(), engine::AudioSource::kMaxOneShots - 1);
}

}  // namespace

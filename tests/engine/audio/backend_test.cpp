#include <cstdlib>
#include <string>

#include "tests/engine/audio/audio_fixture.hpp"

namespace {

// SDL's driver choice comes from the environment; the dummy driver consumes samples without a device.
struct DriverEnv {
    explicit DriverEnv(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    ~DriverEnv() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(AudioBackend, SdlOutputFeedsTheDeviceOrFallsBackToNull) {
    struct Case {
        const char* driver;
        const char* backend;
    } cases[] = {{"dummy", "sdl"}, {"no_such_driver", "null"}};
    for (auto c : cases) {
        DriverEnv env(c.driver);
        testing_support::TestWorld world(testing_support::realAssets());
        engine::AudioOptions o;
        o.backend = engine::AudioOptions::Backend::Sdl;
        o.latencyFrames = 4800;
        auto* audio = world.rt().addSystem(std::make_unique<engine::AudioSystem>(world.rt(), o));
        EXPECT_STREQ(audio->backendName(), c.backend) << c.driver;
        EXPECT_EQ(world.logs().contains("using the null backend"), std::string(c.backend) == "null");

        auto* s = world.rt().createObject("Speaker")->addComponent<engine::AudioSource>();
        s->clip = audio_test::constantClip("c", 10.0, 0.1f, audio->sampleRate());
        s->Play();
        world.step(0.01);
        // The SDL output fills its ring to the latency target at once; the null one follows the clock.
        const double expected = std::string(c.backend) == "sdl" ? 4800.0 / audio->sampleRate() : 0.01;
        EXPECT_NEAR(s->time(), expected, 1e-3) << c.driver;
    }
}

// Opened after the first frame, the device takes over from the null output, which kept the sources' time.
TEST(AudioBackend, ADeviceOpenedAfterTheFirstFrameTakesOverFromTheNullOutput) {
    DriverEnv env("dummy");
    testing_support::TestWorld world(testing_support::realAssets());
    engine::AudioOptions o;
    o.backend = engine::AudioOptions::Backend::Sdl;
    o.openAfterFirstFrame = true;
    auto* audio = world.rt().addSystem(std::make_unique<engine::AudioSystem>(world.rt(), o));
    auto* s = world.rt().createObject("Speaker")->addComponent<engine::AudioSource>();
    s->clip = audio_test::constantClip("c", 10.0, 0.1f, audio->sampleRate());
    s->Play();
    EXPECT_STREQ(audio->backendName(), "null");
    world.step(0.01);
    EXPECT_STREQ(audio->backendName(), "null");
    EXPECT_NEAR(s->time(), 0.01, 1e-3);
    world.step(0.01);
    EXPECT_STREQ(audio->backendName(), "sdl");
    EXPECT_TRUE(world.logs().contains("after the first frame"));
    // The clip went on from where the null output left it.
    EXPECT_GT(s->time(), 0.01);
}

}  // namespace

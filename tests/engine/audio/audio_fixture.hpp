#pragma once
// A headless world with the audio types registered and a null-backend AudioSystem at 48 kHz.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "tests/support/test_world.hpp"

namespace audio_test {

constexpr int kRate = 48000;

// A mono clip of `seconds` whose frame i has the value f(i).
inline std::shared_ptr<const engine::AudioClip> makeClip(const char* name, double seconds,
                                                         std::function<float(int)> f, int rate = kRate) {
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<int>(i));
    return std::make_shared<engine::AudioClip>(name, rate, 1, std::move(s));
}

inline std::shared_ptr<const engine::AudioClip> constantClip(const char* name, double seconds, float v = 0.5f,
                                                             int rate = kRate) {
    return makeClip(
        name, seconds, [v](int) { return v; }, rate);
}

class AudioWorld : public ::testing::Test {
  protected:
    AudioWorld() : world(testing_support::realAssets()) {
        engine::AudioOptions o;
        o.clipsDir = tmp.path();  // nothing on disk: tests add their clips in code
        o.sampleRate = kRate;
        audio = world.rt().addSystem(std::make_unique<engine::AudioSystem>(world.rt(), o));
    }

    // A source on a new object, not yet playing.
    engine::AudioSource* source(std::shared_ptr<const engine::AudioClip> clip, const char* group = "Sfx") {
        auto* o = world.rt().createObject("Speaker");
        auto* s = o->addComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->clip = engine::AudioClipRef(std::move(clip));
        s->outputGroup = group;
        return s;
    }

    testing_support::TempDir tmp;
    testing_support::TestWorld world;
    engine::AudioSystem* audio = nullptr;
};

}  // namespace audio_test

/*
 * Checks audio sources as content authors meet them: described in a JSON template, resolved
 * against the generated clips and driven through registered operations. Each test writes its
 * template into a temporary directory, opens a world over it and then instantiates the template by
 * name. One test follows a source from its automatic start to its stop; the other expects a
 * misspelt clip name to fail the whole load.
 */
#include <filesystem>

#include "tests/engine/audio/audio_fixture.hpp"

namespace {

using testing_support::TempDir;
using testing_support::TestWorld;

// A world over throwaway templates, with the generated clips.
struct ContentWorld {
    // Declared before the world so that it is destroyed after it; the directory outlives the
    // runtime that reads from it.
    TempDir assets;
    std::unique_ptr<TestWorld> world;
    engine::AudioSystem* audio = nullptr;
    void open() {
        world = std::make_unique<TestWorld>(assets.path());
        engine::AudioOptions o;
        o.clipsDir = GW_SOUNDS_OUT;
        audio = world->rt().addSystem(std::make_unique<engine::AudioSystem>(world->rt(), o));
    }
};

TEST(AudioContent, TemplateSourcePlaysItsNamedClipOnAwakeAndEventListsDriveIt) {
    ContentWorld w;
    w.assets.write("templates/speaker.json", R"({ "name": "Speaker", "components": [
        { "type": "AudioSource", "clip": "coin", "volume": 0.5, "pitch": 2, "loop": false, "mute": false,
          "playOnAwake": true, "outputGroup": "Sfx" } ] })");
    w.open();
    auto* o = w.world->rt().instantiate("speaker");
    ASSERT_TRUE(o);
    auto* s = o->getComponent<engine::AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPlaying());
    ASSERT_TRUE(s->clip.clip);
    const double length = s->clip.clip->length();
    EXPECT_EQ(s->outputGroup, "Sfx");
    // The extra 0.05 s carries the run past the end.
    w.world->run(length / 2 + 0.05);  // pitch 2 plays it in half its length
    EXPECT_FALSE(s->isPlaying());

    const auto* type = w.world->registry().find("AudioSource");
    ASSERT_TRUE(type);
    // Operations are looked up by name and argument kind, then called with a boxed value. The
    // one-shot is counted apart from the main clip, which has already ended.
    type->op("PlayOneShot", engine::ArgKind::String)->call(*s, engine::Value(std::string("tap")));
    EXPECT_EQ(s->activeOneShots(), 1);
    type->op("Stop", engine::ArgKind::None)->call(*s, engine::Value());
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioContent, UnknownClipNameFailsTheLoad) {
    ContentWorld w;
    w.assets.write(
        "templates/bad.json",
        R"({ "name": "Bad", "components": [ { "type": "AudioSource", "clip": "coin_colect" } ] })");
    w.open();
    EXPECT_EQ(w.world->rt().instantiate("bad"), nullptr);
    EXPECT_TRUE(w.world->logs().contains("unknown audio clip 'coin_colect'"));
    EXPECT_TRUE(w.world->logs().contains("/components/0/clip"));
}

}  // namespace

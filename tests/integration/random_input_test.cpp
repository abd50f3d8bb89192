// Seeded random input over every scene: whatever the player mashes, nothing crashes and nothing logs an
// error. Runs under the sanitizers in CI like the rest of the suite.
#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Each frame makes one weighted draw, feeds at most one kind of input and then steps the world.
// The engine's generator is seeded here, so a failing seed can be replayed on its own.
void mash(testing_support::TestWorld& w, uint64_t seed, int frames) {
    engine::Random r(seed);
    engine::Input& in = w.input();
    const engine::KeyCode keys[] = {engine::KeyCode::W,       engine::KeyCode::A,
                                    engine::KeyCode::S,       engine::KeyCode::D,
                                    engine::KeyCode::Escape,  engine::KeyCode::Space,
                                    engine::KeyCode::UpArrow, engine::KeyCode::LeftArrow};
    // Kept across frames so that button events alternate: a press at one random point is released
    // at the next, which makes drags as well as clicks.
    bool down = false;
    for (int f = 0; f < frames; ++f) {
        // Of 100 rolls, 0-29 move and toggle the mouse, 30-44 send a key, 45 pauses, 46 changes
        // focus, 47-49 touch, and 50-99 feed nothing.
        int roll = r.intInclusive(0, 99);
        if (roll < 30) {
            in.feedMousePosition({r.range(0, 1280), r.range(0, 720)});
            down = !down;
            in.feedMouseButton(0, down);
        } else if (roll < 45) {
            // Key state isn't tracked, so a key may be released without a press or pressed twice.
            in.feedKey(keys[r.intInclusive(0, 7)], r.intInclusive(0, 1) == 1);
        } else if (roll == 45) {
            w.rt().notifyPause(true);
            w.rt().notifyPause(false);
        } else if (roll == 46) {
            w.rt().notifyFocus(r.intInclusive(0, 1) == 1);
        } else if (roll < 50) {
            in.feedTouch(1, {r.range(0, 1280), r.range(0, 720)}, r.intInclusive(0, 1) == 1);
        }
        // About one frame in ten is a 0.1 s hitch, so 900 frames cover roughly 22 s.
        w.step(r.intInclusive(0, 9) == 0 ? 0.1 : 1.0 / 60.0);
    }
}

TEST(RandomInput, EveryBuildSceneAndTestSceneSurvivesMashing) {
    const char* scenes[] = {"Intro",         "Plugins",     "MenuScene", "Garage",
                            "GamePlayScene", "PhysicsTest", "Showcase"};
    for (const char* scene : scenes) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(scene) + " seed " + std::to_string(seed));
            // A new world for each scene and seed keeps one run's state out of the next.
            testing_support::TestWorld w;
            w.attachGame();
            ASSERT_TRUE(w.rt().loadBuildList());
            ASSERT_TRUE(w.rt().loadScene(scene));
            mash(w, seed, 900);
            for (auto& l : w.logs().lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
        }
    }
}

}  // namespace

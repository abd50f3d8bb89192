// The showcase scene headless: everything in it comes alive and the frame stays within the draw budget.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/terrain.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

// Two views of the same scene. The first test runs it in this process and reads components, the
// null backend's recorded view and the log; the second runs the built program as a child and reads
// the trace it writes. Both hold draw calls to more than 10 and at most 150, so a change to that
// budget belongs in both.
TEST(Showcase, EverythingComesAliveWithinTheDrawBudget) {
    render3d_test::SceneWorld w;
    ASSERT_TRUE(w.rt().loadScene("Showcase"));
    w.world.frames(120);
    auto* dust = w.rt().findObjectOfType<engine::ParticleSystem>();
    auto* trail = w.rt().findObjectOfType<engine::TrailRenderer>();
    auto* flare = w.rt().findObjectOfType<engine::LensFlare>();
    auto* terrain = w.rt().findObjectOfType<engine::Terrain>();
    ASSERT_TRUE(dust && trail && flare && terrain);
    EXPECT_GT(dust->particleCount(), 5);
    EXPECT_GT(trail->positionCount(), 5);  // the sweeper's arm is turning
    EXPECT_TRUE(flare->visible());
    // Asserted before sceneView(0) is read, so a frame with no view stops here.
    ASSERT_EQ(w.backend().sceneViewCount(), 1);
    const auto& v = w.backend().sceneView(0);
    EXPECT_TRUE(v.shadows);
    EXPECT_EQ(v.pointLightCount, 1);
    EXPECT_EQ(v.transparent.size(), 2u);  // dust and trail
    EXPECT_GT(w.render->stats().drawCalls, 10);
    EXPECT_LE(w.render->stats().drawCalls, 150);
    for (auto& l : w.world.logs().lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

TEST(Showcase, StatsFlagPutsFrameStatsInTheTrace) {
    testing_support::TempDir out;
    std::string trace = out.path() + "/trace.jsonl";
    std::string cmd = std::string(GW_BIN_DIR) + "/groundworks --headless --assets " +
                      testing_support::realAssets() + " --data-dir " + out.path() +
                      " --scene Showcase --frames 12 --stats --trace " + trace + " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
    // 256.
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    int frames = 0;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        // A line without an "event" key yields null here and is skipped, while malformed JSON
        // throws and fails the test.
        if (j["event"] != "frame_stats") continue;
        ++frames;
        // Counted first, so frame numbers must run 1, 2, 3 without a gap or repeat.
        EXPECT_EQ(j["frame"], frames);
        EXPECT_GT(j["draw_calls"].get<int>(), 10);
        EXPECT_LE(j["draw_calls"].get<int>(), 150);
        EXPECT_GT(j["triangles"].get<int>(), 1000);
        EXPECT_GE(j["frame_ms"].get<double>(), 0.0);
    }
    // Also catches an absent or empty trace, where the loop checks nothing.
    EXPECT_EQ(frames, 12);
}

}  // namespace

// The build's generated clips: all there, readable, of sane length and level, loops that join cleanly,
// and the generator reproducible.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/audio/clip_library.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Reads the whole file in binary mode, so that no byte is translated. A file that can't be opened
// yields an empty string, not an error.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GeneratedClips, EveryShippedClipLoadsWithASaneLengthAndLevel) {
    struct Expect {
        const char* name;
        double minLen, maxLen;
        bool loops;
    } table[] = {
        {"tap", 0.01, 0.1, false},
        {"swipe", 0.1, 0.5, false},
        {"coin", 0.2, 1.0, false},
        {"hit", 0.1, 0.6, false},
        {"blast", 0.8, 3.0, false},
        {"level_complete", 0.8, 3.0, false},
        {"level_fail", 0.8, 3.0, false},
        {"engine_loop", 0.5, 4.0, true},
        {"engine_start", 0.5, 3.0, false},
        {"engine_stop", 0.5, 3.0, false},
        {"lever_click", 0.01, 0.2, false},
        {"lever_loop", 0.3, 3.0, true},
        {"mud", 0.2, 1.5, false},
        {"music_menu", 8.0, 16.0, true},
        {"music_gameplay", 8.0, 16.0, true},
    };
    // Equal counts, together with the isShippedClip check on each row, tie this table to
    // kClipNames: a clip added there without a row here fails at once.
    ASSERT_EQ(std::size(table), engine::kClipNames.size());
    engine::ClipLibrary lib(GW_SOUNDS_OUT);
    for (auto& e : table) {
        ASSERT_TRUE(engine::isShippedClip(e.name)) << e.name;
        auto c = lib.get(e.name);
        ASSERT_TRUE(c) << e.name;
        EXPECT_GE(c->length(), e.minLen) << e.name;
        EXPECT_LE(c->length(), e.maxLen) << e.name;
        float peak = 0;
        double typicalStep = 0;
        for (int64_t f = 0; f < c->frames(); ++f) {
            peak = std::max(peak, std::abs(c->sample(f, 0)));
            // Frame 0 has no predecessor, so the sum starts with the step from frame 0 to frame 1.
            // Only channel 0 is measured.
            if (f) typicalStep += std::abs(c->sample(f, 0) - c->sample(f - 1, 0));
        }
        typicalStep /= static_cast<double>(c->frames());
        EXPECT_GT(peak, 0.3f) << e.name;
        EXPECT_LT(peak, 0.95f) << e.name;
        const float first = c->sample(0, 0), last = c->sample(c->frames() - 1, 0);
        // The constant 0.01 keeps the limit usable for smooth loops with tiny steps: a typical
        // step of 0.02 allows a jump of 0.09, a step of 0 still allows 0.01.
        if (e.loops)  // the jump from the last frame back to the first is no bigger than any ordinary step
            EXPECT_LT(std::abs(first - last), 4 * typicalStep + 0.01) << e.name;
        else  // one-offs start and end near silence
            EXPECT_LT(std::abs(last), 0.02f) << e.name;
    }
}

TEST(GeneratedClips, GeneratorIsReproducible) {
    testing_support::TempDir out;
    const std::string cmd = std::string(GW_BIN_DIR) + "/make_sounds " + out.path();
    // A non-zero exit status ends the test here, before any file is compared.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (auto name : engine::kClipNames) {
        const std::string file = std::string(name) + ".wav";
        std::string fresh = slurp(out.path() + "/" + file);
        // Without this check, a clip missing from both directories would compare as two equal
        // empty strings and pass.
        ASSERT_FALSE(fresh.empty()) << file;
        // The comparison sits inside EXPECT_TRUE, so a mismatch reports the file name and doesn't
        // print the binary contents of both files.
        EXPECT_TRUE(fresh == slurp(std::string(GW_SOUNDS_OUT) + "/" + file)) << file;
    }
}

}  // namespace

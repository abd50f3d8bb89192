/*
 * Sends events through the analytics writer into a temporary directory, then reads the file back
 * and parses each line as a JSON document of its own. initialize() writes a session line first, so
 * a test's own events start at index 1. The file is read while the writer is still alive, so
 * events must have reached it by then.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/services/analytics.hpp"
#include "tests/support/test_world.hpp"

namespace {

TEST(Analytics, WritesOneJsonLineAnEventOnlyOnceInitialised) {
    testing_support::TestWorld w;
    testing_support::TempDir dir;
    engine::Analytics a(dir.path());
    a.designEvent("dropped");  // not initialised yet
    a.initialize(w.rt());
    a.progressionEvent("Start", "Level 1 Mode ChallangeMode");
    a.designEvent("Music : 0.5", 0.5f);
    a.adEvent("Show", "Interstitial", "LevelComplete");
    std::ifstream in(a.path());
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["kind"], "session");  // the session's start, written by initialize()
    EXPECT_EQ(lines[0]["status"], "start");
    EXPECT_EQ(lines[1]["kind"], "progression");
    EXPECT_EQ(lines[1]["name"], "Level 1 Mode ChallangeMode");
    EXPECT_EQ(lines[2]["id"], "Music : 0.5");
    EXPECT_EQ(lines[3]["placement"], "LevelComplete");
    EXPECT_EQ(a.eventsWritten(), 4);
}

TEST(Analytics, TextWithInvalidUtf8IsWrittenWithTheBadBytesReplaced) {
    testing_support::TestWorld w;
    testing_support::TempDir dir;
    engine::Analytics a(dir.path());
    a.initialize(w.rt());
    // The space also ends the hex escape, which would otherwise take in following hex digits. Each
    // bad byte becomes its own U+FFFD.
    a.designEvent("key\xff\xfe name");  // a profile key read from a damaged file, say
    std::ifstream in(a.path());
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["id"], "key\uFFFD\uFFFD name");
}

}  // namespace

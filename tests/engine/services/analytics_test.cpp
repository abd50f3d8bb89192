#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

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

// Each event is written into a buffer kept between events; a line is what the JSON library writes for
// the same object (keys in order, numbers as it prints them, text escaped as it escapes it).
TEST(Analytics, ALineIsTheJsonLibrarysTextOfTheEvent) {
    testing_support::TestWorld w;
    testing_support::TempDir dir;
    engine::Analytics a(dir.path());
    a.initialize(w.rt());
    for (int i = 0; i < 3; ++i) w.step();  // a frame count and a game time that are not zero
    struct Case {
        std::string_view id;
        float value;
    };
    const Case cases[] = {
        {"plain", 0.5f}, {"quote \" and back\\slash", 0.1f}, {"controls \n\t\r\b\f and \x01\x1f", -3.25e12f},
        {"", 1e-9f},     {"not a number", std::nanf("")},    {"caf\xc3\xa9 \xff", 7.0f},
    };
    for (const Case& c : cases) a.designEvent(c.id, c.value);
    a.resourceEvent("Source", "Coins", 25, "Level", "Level 3");
    std::ifstream in(a.path());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), std::size(cases) + 2);
    auto stamped = [&](nlohmann::json e) {
        e["frame"] = w.rt().time().frameCount();
        e["time"] = w.rt().time().time();
        return e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i + 1],
                  stamped({{"kind", "design"}, {"id", cases[i].id}, {"value", cases[i].value}}));
    EXPECT_EQ(lines.back(), stamped({{"kind", "resource"},
                                     {"flow", "Source"},
                                     {"currency", "Coins"},
                                     {"amount", 25.0f},
                                     {"itemType", "Level"},
                                     {"itemId", "Level 3"}}));
}

}  // namespace

// The script's clock steps move, fix and break the wall clock; malformed ones are refused with their place.
#include <gtest/gtest.h>

#include "app/script.hpp"
#include "engine/platform/key_value_store.hpp"
#include "engine/services/clock.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::ClockService;

// Steps the world 0.05 seconds at a time and samples the clock after each step, while the waits of
// 0.1 hold every state long enough to be seen.
TEST(ScriptClock, StepsSetMoveAndBreakTheClockInOrder) {
    testing_support::TestWorld w;
    w.attachGame();
    auto script = std::make_unique<app::ScriptRunner>();
    std::string err;
    ASSERT_TRUE(script->parse(nlohmann::json::parse(R"({"steps": [
        {"clock": {"set": "2026-12-24T10:00:00"}}, {"wait": 0.1},
        {"clock": {"advance": 86400}}, {"wait": 0.1},
        {"clock": {"advance": -90000}}, {"wait": 0.1},
        {"clock": {"error": "no time service"}}, {"wait": 0.1},
        {"clock": {"error": ""}}]})"),
                              err))
        << err;
    auto* s = w.rt().addSystem(std::move(script));
    auto* clock = w.rt().system<ClockService>();
    ASSERT_TRUE(clock);
    std::vector<std::string> seen;
    // The waits add up to 0.4 seconds; the cap of 40 steps, two seconds, keeps a script that never
    // finishes from hanging the test.
    for (int f = 0; f < 40 && !s->finished(); ++f) {
        w.step(0.05);
        auto r = clock->now();
        std::string now = r.ok ? ClockService::format(r.local) : "error: " + r.error;
        // Only changes are kept, so the number of steps spent in a state does not matter, but a
        // time that returns later is listed again.
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    EXPECT_TRUE(s->finished());
    // 86400 seconds is one day, from the 24th to the 25th at 10:00; going back 90000, which is 25
    // hours, gives 09:00 on the 24th. The last entry shows that the error did not lose that time.
    const std::vector<std::string> want = {"2026-12-24T10:00:00.0000000", "2026-12-25T10:00:00.0000000",
                                           "2026-12-24T09:00:00.0000000", "error: no time service",
                                           "2026-12-24T09:00:00.0000000"};
    EXPECT_EQ(seen, want);
}

TEST(ScriptClock, MalformedClockStepsAreRefused) {
    // Among the advances, 1000000001 is one past the range, and 18446744073709551615 is the
    // largest unsigned 64-bit number, which would turn into -1, an allowed value, if it were
    // simply converted to signed.
    struct Case {
        const char* step;
        const char* says;
    } cases[] = {
        {R"({"clock": 5})", "clock needs one of"},
        {R"({"clock": {}})", "clock needs one of"},
        {R"({"clock": {"advance": 1, "set": "2026-12-24T10:00:00"}})", "clock needs one of"},
        {R"({"clock": {"advance": 1.5}})", "clock advance needs whole seconds"},
        {R"({"clock": {"advance": 1000000001}})", "from -1000000000 to 1000000000"},
        {R"({"clock": {"advance": 18446744073709551615}})", "clock advance needs whole seconds"},
        {R"({"clock": {"set": "tomorrow"}})", "clock set needs a date-time"},
        {R"({"clock": {"error": 3}})", "clock error needs a text"},
        {R"({"clock": {"stop": true}})", "clock needs one of advance, set or error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        app::ScriptRunner s;
        std::string err;
        // A valid wait comes first, so the bad step has index 1 and the path checked below cannot
        // be right by defaulting to the first step.
        EXPECT_FALSE(
            s.parse(nlohmann::json::parse(std::string(R"({"steps": [{"wait": 1}, )") + c.step + "]}"), err));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("/steps/1"), std::string::npos) << "names the step: " << err;
    }
}

// Runs the built program with a script that claims a daily reward, then reads from the saved
// profile which date the game saw.
TEST(ScriptClock, TheConfigurationFixesTheClockAndTheCommandLineWins) {
    testing_support::TempDir dir;
    std::string cfg = dir.write("config.json", R"({"clock": "2027-01-02T03:04:05"})");
    std::string claim = dir.write("claim.json", R"({"steps": [{"wait": 2.5},
        {"click": "GameManager/MainMenu/Daily"}, {"wait": 0.3}, {"click": "GameManager/DailyReward/Strip/Day1"},
        {"wait": 0.3}]})");
    struct Case {
        const char* what;
        // Appended straight to the command, hence the leading space.
        std::string extra;
        // The stored time carries no seconds: a clock set to 03:04:05 is saved as 03:04:00.
        const char* claimed;
    } cases[] = {
        {"the configuration's date", "", "2027-01-02T03:04:00.0000000"},
        {"the command line's date", " --clock 2026-12-24T10:00:00", "2026-12-24T10:00:00.0000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each run, so a reward time saved by the first case cannot affect
        // the second.
        testing_support::TempDir data;
        std::string out;
        int rc = testing_support::runCommand(
            std::string(GW_BIN_DIR) + "/groundworks --headless --fixed-dt 0.05 --data-dir " + data.path() +
                " --config " + cfg + " --script " + claim + c.extra,
            out);
        ASSERT_EQ(rc, 0) << out;
        // Opened only after the program has exited, so it reads what that run left on disk.
        engine::KeyValueStore profile(data.path() + "/profile.kvs");
        EXPECT_EQ(profile.getString("LAST_REWARD_TIME"), c.claimed);
    }
    // A date that is not one is said, and the machine's clock is used.
    testing_support::TempDir data;
    std::string out;
    // There is no month 13. The run must still end with code 0, so a bad date is reported without
    // being fatal.
    int rc = testing_support::runCommand(std::string(GW_BIN_DIR) +
                                             "/groundworks --headless --frames 2 --data-dir " + data.path() +
                                             " --clock 2026-13-01T00:00:00",
                                         out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("The clock date-time \"2026-13-01T00:00:00\" is not a date-time"), std::string::npos)
        << out;
}

}  // namespace

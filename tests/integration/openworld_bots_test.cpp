// The open-world bots play from the main menu into the open world and take one mission each: one of each
// cargo delivered and paid, each from its own pad, one left to run out, one whose cargo ends on the ground.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/platform/key_value_store.hpp"
#include "tests/support/game_process.hpp"
#include "tests/support/test_world.hpp"
#include "tools/bot_runner.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct BotRun {
    std::vector<json> ev;
    std::vector<size_t> at(const char* name) const { return botrun::eventsNamed(ev, name); }
};

// Plays a bot as play-all does, over a data folder seeded from its .data folder; the trace of the run.
BotRun play(const std::string& bot, const testing_support::TempDir& data, botrun::Play* whole = nullptr) {
    botrun::Play p =
        botrun::play(GW_BIN_DIR, fs::path(GW_SOURCE_DIR) / "assets/scripts/bots", bot, data.path());
    EXPECT_EQ(p.status, 0) << p.output;
    BotRun r{p.trace};
    if (whole) *whole = std::move(p);
    return r;
}

// Each mission's time limit and reward, as its pad offers it.
struct Offer {
    double time;
    int reward;
};
Offer offerOf(int id) {
    static const std::map<int, Offer> offers = {{1, {20, 300}}, {2, {20, 350}}, {3, {18, 400}},
                                                {4, {18, 450}}, {5, {18, 500}}, {6, {18, 550}}};
    auto it = offers.find(id);
    return it == offers.end() ? Offer{0, 0} : it->second;
}

// One delivery of each cargo, each from its own pad. Mission 1 starts beside the start bay; the others are
// reached by the roads past mission 1's pad, whose offer each bot turns down on the way, with turns and,
// where a pad faces its yard away from the way in, reversing onto it.
class OpenWorldDeliveryBots : public ::testing::TestWithParam<botrun::MissionBot> {};

TEST_P(OpenWorldDeliveryBots, IsPaidIntoTheProfileAndSavedAtOnce) {
    const auto [bot, mission] = GetParam();
    testing_support::TempDir data;
    botrun::Play whole;
    BotRun r = play(bot, data, &whole);
    const botrun::Row row = botrun::judge(bot, whole);
    for (const std::string& p : row.problems) ADD_FAILURE() << p;
    auto started = r.at("mission_started"), completed = r.at("mission_completed");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_TRUE(r.at("mission_failed").empty());
    const json& done = r.ev[completed[0]];
    int id = r.ev[started[0]]["id"];
    EXPECT_EQ(id, mission);
    EXPECT_EQ(done["id"], id);
    Offer offer = offerOf(id);
    EXPECT_EQ(done["time_limit"], offer.time);
    double left = done["time_left"];
    EXPECT_GE(left / offer.time, 0.30) << "time left " << left << ": the limit is too tight";
    EXPECT_LE(left / offer.time, 0.60) << "time left " << left << ": the limit is too generous";

    // The reward into the profile's balance, its save asked for in the same call and written.
    std::vector<size_t> paid;
    for (size_t i : r.at("coins_changed"))
        if (i > completed[0]) paid.push_back(i);
    ASSERT_EQ(paid.size(), 1u);
    const json& pay = r.ev[paid[0]];
    EXPECT_EQ(pay["balance"], "totalCoins");
    EXPECT_EQ(static_cast<int>(pay["new"]) - static_cast<int>(pay["old"]), offer.reward);
    ASSERT_LT(paid[0] + 1, r.ev.size());
    EXPECT_EQ(r.ev[paid[0] + 1]["event"], "save_queued");
    EXPECT_EQ(r.ev[paid[0] + 1]["file"], "profile.kvs");
    EXPECT_TRUE(testing_support::savedAtOnce(r.ev, paid[0], "profile.kvs"));
    engine::KeyValueStore profile(data.path() + "/profile.kvs");
    EXPECT_EQ(profile.getInt("totalCoins", -1), pay["new"]);
}

INSTANTIATE_TEST_SUITE_P(Missions, OpenWorldDeliveryBots, ::testing::ValuesIn(botrun::missionBots()),
                         [](const auto& run) { return std::string(run.param.bot); });

TEST(OpenWorldBots, AMissionLeftToRunOutOrWithItsCargoOnTheGroundFailsAndPaysNothing) {
    struct Case {
        const char* bot;
        bool timedOut;
    } cases[] = {{"openworld_timeout", true}, {"openworld_drop", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bot);
        testing_support::TempDir data;
        BotRun r = play(c.bot, data);
        auto started = r.at("mission_started"), failed = r.at("mission_failed");
        ASSERT_EQ(started.size(), 1u);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_TRUE(r.at("mission_completed").empty());
        for (size_t i : r.at("coins_changed")) EXPECT_LT(i, started[0]) << "coins changed after the start";
        Offer offer = offerOf(r.ev[started[0]]["id"]);
        double took =
            static_cast<double>(r.ev[failed[0]]["time"]) - static_cast<double>(r.ev[started[0]]["time"]);
        if (c.timedOut)
            EXPECT_NEAR(took, offer.time, 0.6);
        else
            EXPECT_LT(took, offer.time - 5);
    }
}

}  // namespace

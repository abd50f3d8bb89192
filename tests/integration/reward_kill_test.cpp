// A kill right after the level reward's save keeps the new balance for the next launch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/game_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

using testing_support::Trace;

// The balance of the reward once its save shows in the trace, else -1.
int savedReward(const Trace& ev) {
    for (size_t i = 0; i + 1 < ev.size(); ++i)
        if (ev[i]["event"] == "coins_changed" && ev[i]["new"].get<int>() > 250 &&
            testing_support::savedAtOnce(ev, i, "DataBase"))
            return ev[i]["new"];
    return -1;
}

TEST(RewardKill, AKillAfterTheRewardSaveKeepsTheNewBalance) {
    testing_support::TempDir data;
    // The level 0 bot, then a long wait, so the run is still going when it is killed.
    std::string script = testing_support::scriptThenWait(data.path(), "level00_then_wait",
                                                         testing_support::botScript("level00"), 600);
    int reward = -1;
    testing_support::runUntilThenKill(data.path(), script, [&](const Trace& t) {
        reward = savedReward(t);
        return reward >= 0;
    });
    ASSERT_GT(reward, 250) << "the run ended before its reward was saved";

    // The next launch reads the new balance.
    testing_support::Launch next = testing_support::nextLaunch(data.path());
    ASSERT_EQ(next.status, 0) << next.output;
    int loaded = -1;
    for (auto& e : next.trace)
        if (e["event"] == "coins_changed" && e["old"] == 0) loaded = e["new"];
    EXPECT_EQ(loaded, reward);
}

}  // namespace

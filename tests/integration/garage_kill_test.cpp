// A machine bought in the garage is in both files the moment it is paid for: killed right after, the next
// launch has the lower balance and owns the machine.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/key_value_store.hpp"
#include "tests/support/game_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

using nlohmann::json;
using testing_support::Trace;

// The purchase's new balance once both of its saves, asked for in that order (the coins before the
// machine), show as written in the trace, else -1.
int savedPurchase(const Trace& ev) {
    for (size_t i = 0; i + 2 < ev.size(); ++i)
        if (ev[i]["event"] == "coins_changed" && ev[i]["old"] == 5000 &&
            ev[i + 1]["event"] == "save_queued" && ev[i + 1]["file"] == "DataBase" &&
            ev[i + 2]["event"] == "save_queued" && ev[i + 2]["file"] == "profile.kvs" &&
            testing_support::savedAtOnce(ev, i, "DataBase") &&
            testing_support::savedAtOnce(ev, i, "profile.kvs"))
            return ev[i]["new"];
    return -1;
}

TEST(GarageKill, AKillAfterThePurchaseKeepsTheMachineAndTheBalance) {
    testing_support::TempDir data;
    testing_support::seedDataFolder(testing_support::botSeed("garage01"), data.path());
    // The garage bot up to its purchase, then a long wait, so the run is still going when it is killed.
    json bot = testing_support::botScript("garage01");
    json steps = json::array();
    for (auto& s : bot["steps"]) {
        steps.push_back(s);
        if (s.contains("click") && s["click"] == "GameManager/SelectionMenu/BuyButton") break;
    }
    ASSERT_EQ(steps.back()["click"], "GameManager/SelectionMenu/BuyButton");
    bot["steps"] = steps;
    std::string script = testing_support::scriptThenWait(data.path(), "buy_then_wait", bot, 600);

    int balance = -1;
    testing_support::runUntilThenKill(data.path(), script, [&](const Trace& t) {
        balance = savedPurchase(t);
        return balance >= 0;
    });
    ASSERT_EQ(balance, 5000 - 1200) << "the run ended before the purchase was saved";

    json saved;
    std::ifstream(data.path() + "/DataBase") >> saved;
    EXPECT_EQ(saved["_Data"]["Coins"], 3800);
    {
        engine::KeyValueStore kv(data.path() + "/profile.kvs");
        EXPECT_TRUE(kv.getBool("VehicalUnlockArray -1-1", false));
        EXPECT_FALSE(kv.getBool("VehicalUnlockArray -1-2", false));
    }

    // The next launch reads the lower balance.
    testing_support::Launch next = testing_support::nextLaunch(data.path());
    ASSERT_EQ(next.status, 0) << next.output;
    int loaded = -1;
    for (auto& e : next.trace)
        if (e["event"] == "coins_changed" && e["old"] == 0) loaded = e["new"];
    EXPECT_EQ(loaded, 3800);
}

}  // namespace

// A machine bought in the garage is in both files the moment it is paid for: killed right after, the next
// launch has the lower balance and owns the machine. The garage bot's whole way: a tow truck bought and
// painted, its level played, then through Next a forklift bought and painted.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/key_value_store.hpp"
#include "tests/support/game_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

using nlohmann::json;
using testing_support::Trace;

// The purchase's new balance once both of its saves show in the trace, else -1.
int savedPurchase(const Trace& ev) {
    for (size_t i = 0; i + 2 < ev.size(); ++i)
        if (ev[i]["event"] == "coins_changed" && ev[i]["old"] == 5000 && ev[i + 1]["event"] == "file_saved" &&
            ev[i + 1]["file"] == "DataBase" && ev[i + 2]["event"] == "file_saved" &&
            ev[i + 2]["file"] == "profile.kvs")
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

TEST(GarageBot, BuysAndPaintsATowTruckThenAForkliftReachedThroughNext) {
    testing_support::TempDir data;
    testing_support::seedDataFolder(testing_support::botSeed("garage01"), data.path());
    // The bot's own expectations check the names, the model out on the stand and its colours.
    const std::string trace = data.path() + "/trace.jsonl";
    std::string out;
    int rc = testing_support::runCommand(
        std::string(GW_BIN_DIR) + "/groundworks --headless --fixed-dt 0.0166667 --seed 1 --data-dir " +
            data.path() + " --trace " + trace + " --script " + GW_SOURCE_DIR +
            "/assets/scripts/bots/garage01.json",
        out);
    ASSERT_EQ(rc, 0) << out;
    // Two purchases of 1200, the second in the garage the forklift level's Next led to.
    int bought = 0;
    bool garageAfterLevel = false, completed = false;
    for (const json& e : testing_support::readTrace(trace)) {
        if (e["event"] == "level_completed") completed = true;
        if (completed && e["event"] == "scene_loaded" && e["name"] == "Garage") garageAfterLevel = true;
        if (e["event"] == "coins_changed" && e["balance"] == "Coins" &&
            e["old"].get<int>() - e["new"].get<int>() == 1200)
            ++bought;
    }
    EXPECT_TRUE(garageAfterLevel);
    EXPECT_EQ(bought, 2);
    engine::KeyValueStore kv(data.path() + "/profile.kvs");
    EXPECT_TRUE(kv.getBool("VehicalUnlockArray -1-1", false));  // the wrecker
    EXPECT_TRUE(kv.getBool("VehicalUnlockArray -0-1", false));  // the 3.5 t forklift
}

}  // namespace

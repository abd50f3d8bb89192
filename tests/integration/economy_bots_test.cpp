// The economy bots play the loop around the levels from the main menu; each run is killed right after its
// last save, and the files must hold every coin change together with what it bought.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/platform/key_value_store.hpp"
#include "tests/support/game_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

using nlohmann::json;
using testing_support::Trace;

json readJson(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(text, nullptr, false);
}

// Index of the first coins_changed of `balance` from `oldValue` at or after `from`, or -1.
long coinsChange(const Trace& ev, const char* balance, int oldValue, size_t from = 0) {
    for (size_t i = from; i < ev.size(); ++i)
        if (ev[i]["event"] == "coins_changed" && ev[i]["balance"] == balance && ev[i]["old"] == oldValue)
            return static_cast<long>(i);
    return -1;
}

// Whether the change at `i` was saved to `file` at once (see testing_support::savedAtOnce).
bool savedAtOnce(const Trace& ev, long i, const char* file) {
    return i >= 0 && testing_support::savedAtOnce(ev, static_cast<size_t>(i), file);
}

// Runs the bot over a data folder seeded from its .data folder and kills it once `done` holds for the
// trace (the bot then waits, so the game is still running). Returns the trace.
Trace runAndKill(const std::string& bot, const testing_support::TempDir& data,
                 const std::function<bool(const Trace&)>& done) {
    testing_support::seedDataFolder(testing_support::botSeed(bot), data.path());
    std::string script = testing_support::scriptThenWait(data.path(), bot + "_then_wait",
                                                         testing_support::botScript(bot), 3600);
    testing_support::KilledRun run = testing_support::runUntilThenKill(data.path(), script, done);
    EXPECT_TRUE(run.done) << bot << " ended before its last save (a failed expect?)";
    return run.trace;
}

// The balance the next launch reads from the settings record.
int nextLaunchCoins(const std::string& folder) {
    testing_support::Launch next = testing_support::nextLaunch(folder);
    EXPECT_EQ(next.status, 0) << next.output;
    for (auto& e : next.trace)
        if (e["event"] == "coins_changed" && e["balance"] == "Coins" && e["old"] == 0) return e["new"];
    return -1;
}

TEST(EconomyBots, BuyingTheOpenWorldFailingTheNextModeAndUnlockingALevelAreKeptAcrossAKill) {
    testing_support::TempDir data;
    auto ev = runAndKill("economy_mode", data, [](const Trace& t) {
        long unlock = coinsChange(t, "Coins", 250, 4);
        return unlock >= 0 && savedAtOnce(t, unlock, "DataBase") && savedAtOnce(t, unlock, "profile.kvs");
    });
    // The open world for 600 of the 650 mode coins, saved in the frame it was bought.
    long mode = coinsChange(ev, "totalCoins", 650);
    ASSERT_GE(mode, 0);
    EXPECT_EQ(ev[static_cast<size_t>(mode)]["new"], 50);
    EXPECT_TRUE(savedAtOnce(ev, mode, "profile.kvs"));
    // The challenge card for 100 is refused and changes nothing.
    bool refused = false;
    for (size_t i = static_cast<size_t>(mode); i < ev.size(); ++i)
        refused |= ev[i]["event"] == "submenu_shown" && ev[i]["name"] == "NotEnoughCoins";
    EXPECT_TRUE(refused);
    EXPECT_EQ(coinsChange(ev, "totalCoins", 50), -1);
    // The next level for 100 coins.
    long unlock = coinsChange(ev, "Coins", 250, static_cast<size_t>(mode));
    ASSERT_GE(unlock, 0);
    EXPECT_EQ(ev[static_cast<size_t>(unlock)]["new"], 150);

    engine::KeyValueStore profile(data.path() + "/profile.kvs");
    EXPECT_EQ(profile.getInt("totalCoins", -1), 50);
    EXPECT_TRUE(profile.getBool("modeUnlockArray1", false));
    EXPECT_FALSE(profile.getBool("modeUnlockArray0", true));
    json saved = readJson(data.path() + "/DataBase");
    EXPECT_EQ(saved["_Data"]["Coins"], 150);
    EXPECT_EQ(saved["_Data"]["UnlockLevels"], 1);
    EXPECT_EQ(nextLaunchCoins(data.path()), 150);
}

TEST(EconomyBots, TwoDailyClaimsADayApartAndAWheelSpinAreKeptAcrossAKill) {
    testing_support::TempDir data;
    auto ev = runAndKill("economy_daily", data, [](const Trace& t) {
        long spin = coinsChange(t, "Coins", 1000);
        return spin >= 0 && savedAtOnce(t, spin, "DataBase");
    });
    // Day one pays 250, the same day again nothing, day two after the clock moved a day 500.
    long day1 = coinsChange(ev, "Coins", 250), day2 = coinsChange(ev, "Coins", 500);
    ASSERT_GE(day1, 0);
    ASSERT_GT(day2, day1);
    EXPECT_EQ(ev[static_cast<size_t>(day1)]["new"], 500);
    EXPECT_EQ(ev[static_cast<size_t>(day2)]["new"], 1000);
    EXPECT_TRUE(savedAtOnce(ev, day1, "DataBase") && savedAtOnce(ev, day1, "profile.kvs"));
    EXPECT_TRUE(savedAtOnce(ev, day2, "DataBase") && savedAtOnce(ev, day2, "profile.kvs"));
    int changes = 0;
    for (auto& e : ev) changes += e["event"] == "coins_changed" && e["balance"] == "Coins" ? 1 : 0;
    EXPECT_EQ(changes, 4) << "start-up, two claims and one spin";
    // The spin pays 50 times a segment's multiplier.
    long spin = coinsChange(ev, "Coins", 1000);
    ASSERT_GE(spin, 0);
    const int paid = static_cast<int>(ev[static_cast<size_t>(spin)]["new"]) - 1000;
    EXPECT_TRUE(paid > 0 && paid % 50 == 0) << paid;

    engine::KeyValueStore profile(data.path() + "/profile.kvs");
    EXPECT_EQ(profile.getInt("LAST_REWARD", -1), 2);
    EXPECT_EQ(profile.getString("LAST_REWARD_TIME"), "2026-12-25T10:00:00.0000000");
    json saved = readJson(data.path() + "/DataBase");
    EXPECT_EQ(saved["_Data"]["Coins"], 1000 + paid);
    EXPECT_EQ(nextLaunchCoins(data.path()), 1000 + paid);
}

// The rewarded videos a fresh player meets: the top bar's and the store's coin videos pay a thousand each,
// the unlock popup's video opens the next level, and the wheel's prompt after a spin is a video that gives
// another spin and pays nothing itself. The bot checks each screen on the way.
TEST(EconomyBots, EveryRewardedVideoPaysWhatItsButtonOffers) {
    testing_support::TempDir data;
    const std::string trace = data.path() + "/trace.jsonl";
    std::string out;
    const int rc = testing_support::runCommand(
        std::string(GW_BIN_DIR) + "/groundworks --headless --fixed-dt 0.0166667 --seed 1 --data-dir " +
            data.path() + " --trace " + trace + " --script " + GW_SOURCE_DIR +
            "/assets/scripts/bots/economy_video.json",
        out);
    ASSERT_EQ(rc, 0) << out;
    const Trace ev = testing_support::readTrace(trace);
    long first = coinsChange(ev, "Coins", 250), second = coinsChange(ev, "Coins", 1250);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(ev[static_cast<size_t>(first)]["new"], 1250);
    EXPECT_EQ(ev[static_cast<size_t>(second)]["new"], 2250);
    std::vector<int> changes;
    int rewarded = 0;
    for (auto& e : ev) {
        if (e["event"] == "coins_changed" && e["balance"] == "Coins") changes.push_back(e["new"]);
        rewarded += e["event"] == "ad" && e["action"] == "rewarded" ? 1 : 0;
    }
    EXPECT_EQ(rewarded, 4) << "two coin videos, the unlock video and the wheel's";
    // Start-up, the two coin videos and the two spins: the unlock and the wheel's video pay no coins.
    ASSERT_EQ(changes.size(), 5u);
    const int spins = changes[4] - 2250;
    EXPECT_TRUE(spins > 0 && spins % 50 == 0) << spins;
    json saved = readJson(data.path() + "/DataBase");
    EXPECT_EQ(saved["_Data"]["UnlockLevels"], 1);
    EXPECT_EQ(saved["_Data"]["Coins"], changes[4]);
}

}  // namespace

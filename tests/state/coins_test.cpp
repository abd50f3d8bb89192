// The one place a coin balance changes: what it refuses, where it stops, and that every change it makes
// is traced and its save asked for before it returns (on disk once the writer has written it).
#include <gtest/gtest.h>

#include <climits>

#include <nlohmann/json.hpp>

#include "engine/platform/files.hpp"
#include "engine/platform/key_value_store.hpp"
#include "state/coins.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Coins : ::testing::Test {
    testing_support::TestWorld w;
    void SetUp() override {
        w.attachGame();
        w.rt().trace().setCapture(true);
    }
    // What the file holds once the saves asked for so far are written.
    int saved(CoinBalance which) {
        w.finishSaves();
        if (which == CoinBalance::totalCoins)
            return engine::KeyValueStore(w.dataDir() + "/profile.kvs").getInt("totalCoins", -1);
        engine::FileRead f = engine::readRegularFile(DataBase::shared().path());
        return f.ok() ? nlohmann::json::parse(f.text)["_Data"].value("Coins", -1) : -1;
    }
};

TEST_F(Coins, EachBalanceChangesTracesAndSavesItsOwnStore) {
    const struct Case {
        CoinBalance which;
        const char* name;
        int start;
        long long amount;
        bool done;
        int after;
    } cases[] = {
        {CoinBalance::Coins, "Coins", 250, 300, true, 550},
        {CoinBalance::Coins, "Coins", 550, -550, true, 0},               // spent to the last coin
        {CoinBalance::totalCoins, "totalCoins", 100, -101, false, 100},  // one short: refused
        {CoinBalance::totalCoins, "totalCoins", 100, 40, true, 140},
        {CoinBalance::Coins, "Coins", INT_MAX - 10, 1000, true, INT_MAX},  // stops, never wraps
        {CoinBalance::Coins, "Coins", INT_MAX, static_cast<long long>(INT_MAX) * 4, true, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.start) + " + " + std::to_string(c.amount));
        (c.which == CoinBalance::Coins ? DataBase::shared()._data.Coins : UserPrefs::totalCoins) = c.start;
        w.rt().trace().clearCapture();
        EXPECT_EQ(CoinBalances::change(c.which, c.amount), c.done);
        EXPECT_EQ(CoinBalances::get(c.which), c.after);
        auto events = w.rt().trace().named("coins_changed");
        // A change made is saved (a gain past the top too), and the save asked for before change() returns.
        auto queued = w.rt().trace().named("save_queued");
        ASSERT_EQ(queued.size(), c.done ? 1u : 0u);
        if (c.done) {
            EXPECT_EQ(queued[0]["file"], c.which == CoinBalance::Coins ? "DataBase" : "profile.kvs");
        }
        if (c.after == c.start) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        EXPECT_EQ(saved(c.which), c.after);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["balance"], c.name);
        EXPECT_EQ(events[0]["old"], c.start);
        EXPECT_EQ(events[0]["new"], c.after);
    }
}

TEST_F(Coins, ARefusedSpendSavesNothingAndTheCallersOtherChangesGoWithAPaidOne) {
    DataBase::shared()._data.Coins = 100;
    DataBase::shared()._data.UnlockLevels = 2;
    DataBase::shared().SaveDataToJson();
    EXPECT_FALSE(CoinBalances::spend(CoinBalance::Coins, 101));
    EXPECT_FALSE(CoinBalances::spend(CoinBalance::Coins, -5));  // a negative price pays nobody
    EXPECT_EQ(saved(CoinBalance::Coins), 100);

    DataBase::shared()._data.UnlockLevels = 3;  // what the coins buy, written in the same save
    EXPECT_TRUE(CoinBalances::spend(CoinBalance::Coins, 60));
    w.finishSaves();
    engine::FileRead f = engine::readRegularFile(DataBase::shared().path());
    ASSERT_TRUE(f.ok());
    auto data = nlohmann::json::parse(f.text)["_Data"];
    EXPECT_EQ(data["Coins"], 40);
    EXPECT_EQ(data["UnlockLevels"], 3);
}

// A balance stored outside 0..largest (a file edited by hand, or saved by a build that let it wrap) is
// held to the range with a warning, and the game plays on with that file: nothing is put aside.
TEST(StoredCoins, ABalanceOutsideTheRangeIsHeldToItWithAWarning) {
    const struct Case {
        CoinBalance which;
        const char* stored;  // as written in the file
        int loaded;
        bool warned;
    } cases[] = {
        {CoinBalance::Coins, "-2147483399", 0, true},  // what a wrapped save held
        {CoinBalance::Coins, "-1", 0, true},
        {CoinBalance::Coins, "0", 0, false},
        {CoinBalance::Coins, "2147483647", INT_MAX, false},
        {CoinBalance::Coins, "2147483648", INT_MAX, true},
        {CoinBalance::Coins, "18446744073709551615", INT_MAX, true},
        {CoinBalance::totalCoins, "-2147483648", 0, true},
        {CoinBalance::totalCoins, "-7", 0, true},
        {CoinBalance::totalCoins, "2147483647", INT_MAX, false},
    };
    for (const Case& c : cases) {
        const bool record = c.which == CoinBalance::Coins;
        SCOPED_TRACE(std::string(record ? "Coins " : "totalCoins ") + c.stored);
        testing_support::TempDir dir;
        if (record) {
            dir.write("DataBase",
                      std::string(R"({"_Data": {"Coins": )") + c.stored + R"(, "UnlockLevels": 3}})");
        } else {
            engine::KeyValueStore profile(dir.path() + "/profile.kvs");
            profile.setInt("totalCoins", static_cast<int32_t>(std::stoll(c.stored)));
            ASSERT_TRUE(profile.flush());
        }
        testing_support::TestWorld w;
        w.attachGame(dir.path());
        if (record)
            DataBase::shared().LoadDataFromFile();
        else
            UserPrefs::Load();
        EXPECT_EQ(CoinBalances::get(c.which), c.loaded);
        const std::string warning =
            record ? "Stored Coins " + std::string(c.stored) + " in \"" + DataBase::shared().path() +
                         "\" is outside 0..2147483647; " + std::to_string(c.loaded) + " is used"
                   : "Stored totalCoins " + std::string(c.stored) + " is outside 0..2147483647; 0 is used";
        EXPECT_EQ(w.logs().has(engine::LogLevel::Warning, warning), c.warned) << warning;
        EXPECT_FALSE(w.logs().contains("damaged"));
        if (record) {
            EXPECT_EQ(DataBase::shared()._data.UnlockLevels, 3);  // the rest of the record stands
        }
    }
}

}  // namespace

// Every bot under assets/scripts/bots plays its level from a plain start through the menus, and the level
// it plays must be neither too tight nor too generous: 30 to 60 % of the time limit left at the finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/key_value_store.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "tests/support/bot_list.hpp"
#include "tests/support/game_process.hpp"
#include "tests/support/test_world.hpp"
#include "tools/bot_runner.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json readJson(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(text, nullptr, false);
}

using testing_support::botDir;
using testing_support::levelBots;

TEST(BotList, EveryChallengeLevelHasABotAtTheDefaultsAndEveryArmLevelOneAtHard) {
    // The arm levels play differently at Hard (a handle each) and at Easy (pick, drop and the handle
    // buttons of the Easy panel): both are played.
    const std::set<int> armLevels = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int i = 0; i < 15; ++i) {
        char plain[16], hard[24];
        std::snprintf(plain, sizeof plain, "level%02d.json", i);
        std::snprintf(hard, sizeof hard, "level%02d_hard.json", i);
        EXPECT_TRUE(fs::exists(botDir() / plain)) << plain;
        EXPECT_EQ(fs::exists(botDir() / hard), armLevels.count(i) == 1) << hard;
    }
}

// A bot meets the game as a new player does: its seed holds progress (coins, unlocked levels, bought
// modes and machines), never a setting, unless the bot's name says which setting it plays.
TEST(BotList, NoSeedChangesASettingItsBotsNameDoesNotName) {
    testing_support::TestWorld w;
    w.attachGame();
    DataBase::shared().LoadDataFromFile();  // a fresh data folder: the settings every player starts with
    const json fresh = json::parse(DataBase::toJson(DataBase::shared()._data))["_Data"];
    const struct Setting {
        const char* field;
        std::vector<const char*> namedBy;
    } settings[] = {{"difficultyLevel", {"_hard"}},
                    {"controls", {"_steering", "_buttons", "_gyro"}},
                    {"quality", {"_quality", "_med", "_high"}},
                    {"MusicVolume", {"_volume"}},
                    {"SoundVloume", {"_volume"}}};
    const struct Pref {
        const char* key;
        std::function<bool(engine::KeyValueStore&)> fresh;
        const char* namedBy;
    } prefs[] = {
        {"isSound",
         [](engine::KeyValueStore& kv) {
             return kv.getBool("isSound", UserPrefs::isSound) == UserPrefs::isSound;
         },
         "_sound"},
        {"isMusic",
         [](engine::KeyValueStore& kv) {
             return kv.getBool("isMusic", UserPrefs::isMusic) == UserPrefs::isMusic;
         },
         "_music"},
        {"SoundVolume",
         [](engine::KeyValueStore& kv) {
             return kv.getFloat("SoundVolume", UserPrefs::SoundVolume) == UserPrefs::SoundVolume;
         },
         "_volume"},
        {"MusicVolume",
         [](engine::KeyValueStore& kv) {
             return kv.getFloat("MusicVolume", UserPrefs::MusicVolume) == UserPrefs::MusicVolume;
         },
         "_volume"},
        {"controls",
         [](engine::KeyValueStore& kv) {
             return kv.getInt("controls", UserPrefs::controls) == UserPrefs::controls;
         },
         "_steering"},
        {"quality",
         [](engine::KeyValueStore& kv) {
             return kv.getInt("quality", UserPrefs::quality) == UserPrefs::quality;
         },
         "_quality"},
    };
    int seeds = 0;
    for (auto& e : fs::directory_iterator(botDir())) {
        if (e.path().extension() != ".data") continue;
        ++seeds;
        const std::string bot = e.path().stem().string();
        auto names = [&](const char* tag) { return bot.find(tag) != std::string::npos; };
        const fs::path record = e.path() / "DataBase";
        if (fs::exists(record)) {
            const json saved = readJson(record.string());
            ASSERT_TRUE(saved.is_object() && saved.contains("_Data")) << record;
            for (const Setting& s : settings) {
                if (!saved["_Data"].contains(s.field)) continue;
                const bool named = std::any_of(s.namedBy.begin(), s.namedBy.end(), names);
                EXPECT_TRUE(named || saved["_Data"][s.field] == fresh[s.field])
                    << record.string() << ": " << s.field << " is " << saved["_Data"][s.field]
                    << ", a fresh player has " << fresh[s.field];
            }
        }
        const fs::path profile = e.path() / "profile.kvs";
        if (fs::exists(profile)) {
            engine::KeyValueStore kv(profile.string());
            for (const Pref& p : prefs)
                EXPECT_TRUE(names(p.namedBy) || p.fresh(kv))
                    << profile.string() << ": " << p.key << " is not a fresh player's";
        }
    }
    EXPECT_GT(seeds, 10);  // the scan found the seeds
}

// One test per bot, so each has its own time limit and they run side by side.
class Bots : public ::testing::TestWithParam<std::string> {};

TEST_P(Bots, FinishesItsLevelWithThirtyToSixtyPercentLeft) {
    testing_support::TempDir data;
    const fs::path seedRecord = botDir() / (GetParam() + ".data") / "DataBase";
    const int seededUnlock =
        fs::exists(seedRecord) ? readJson(seedRecord.string())["_Data"]["UnlockLevels"].get<int>() : 0;
    // Played and judged as play-all plays and judges it: one level started and finished, every task counted,
    // 30 to 60 % of the time left, the reward paid and saved at once.
    const botrun::Play play = botrun::play(GW_BIN_DIR, botDir(), GetParam(), data.path());
    const botrun::Row row = botrun::judge(GetParam(), play);
    for (const std::string& p : row.problems) ADD_FAILURE() << p;
    ASSERT_TRUE(row.problems.empty()) << play.output;

    const std::vector<json>& ev = play.trace;
    auto all = [&](const char* name) { return botrun::eventsNamed(ev, name); };
    auto started = all("level_started"), counted = all("task_counted"), completed = all("level_completed");
    int level = ev[started[0]]["level"];
    EXPECT_EQ(ev[completed[0]]["level"], level);
    EXPECT_EQ(ev[started[0]]["mode"], "ChallangeMode");
    // The difficulty a fresh player has, unless the bot's name says it plays Hard.
    EXPECT_EQ(ev[started[0]]["difficulty"], GetParam().find("_hard") != std::string::npos ? "Hard" : "Easy");

    // Each count shows on the HUD counter, all before the finish.
    const int total = row.tasks;
    for (int i = 0; i < total; ++i) {
        const json& c = ev[counted[static_cast<size_t>(i)]];
        EXPECT_EQ(c["done"], i + 1);
        EXPECT_EQ(c["text"], std::to_string(i + 1) + " / " + std::to_string(total));
        EXPECT_LT(counted[static_cast<size_t>(i)], completed[0]);
    }

    // The result popup 5 s after the finish, then the reward, its save asked for next.
    double doneAt = ev[completed[0]]["time"];
    size_t popup = 0;
    for (size_t i = completed[0]; i < ev.size() && !popup; ++i)
        if (ev[i]["event"] == "menu_shown" && ev[i]["name"] == "LevelComplete") popup = i;
    ASSERT_NE(popup, 0u);
    EXPECT_NEAR(static_cast<double>(ev[popup]["time"]) - doneAt, 5.0, 0.05);
    size_t reward = 0;
    for (size_t i : all("coins_changed"))
        if (i > completed[0]) reward = i;
    ASSERT_LT(reward + 1, ev.size());
    EXPECT_EQ(ev[reward + 1]["event"], "save_queued");
    EXPECT_EQ(ev[reward + 1]["file"], "DataBase");

    // The file holds the new balance and the next level; the last level (index 14) unlocks nothing.
    json saved = readJson(data.path() + "/DataBase");
    EXPECT_EQ(saved["_Data"]["Coins"], ev[reward]["new"]);
    EXPECT_EQ(saved["_Data"]["UnlockLevels"], std::max(seededUnlock, std::min(level + 1, 14)));
}

INSTANTIATE_TEST_SUITE_P(Levels, Bots, ::testing::ValuesIn(levelBots()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace

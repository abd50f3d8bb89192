// The example level of the docs, put in a fresh data folder beside a level that is refused, played from the
// main menu through the level list to its finish: the refused one is shown with its line and cannot be
// started, the example pays nothing and unlocks nothing, and its best time is kept beside it and shown in
// the list on the next start.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

TEST(PlayerLevels, TheExampleLevelIsPlayedFromTheMenuToItsFinishAndPaysNothing) {
    testing_support::TempDir data, scripts;
    fs::create_directories(data.path() + "/levels");
    fs::copy_file(std::string(GW_SOURCE_DIR) + "/docs/levels/yard_gates.json",
                  data.path() + "/levels/yard_gates.json");
    data.write("levels/a_coin_run.json",
               R"({"name": "Coin run", "level": {"EnvPrefabs": ["environments/yard"],
        "TaskAmount": 1, "levelTime": 30}, "objects": {"name": "Coins", "children": [
        {"name": "Coin", "template": "site/coin"}]}})");
    const fs::path scriptDir = fs::path(GW_SOURCE_DIR) / "tests/integration/scripts";
    const botrun::Play play = botrun::play(GW_BIN_DIR, scriptDir, "own_level", data.path());
    ASSERT_EQ(play.status, 0) << play.output;
    EXPECT_NE(play.output.find("levels/a_coin_run.json: /objects: 'Coins/Coin' has a 'CoinController'"),
              std::string::npos)
        << play.output;

    const auto& ev = play.trace;
    const auto started = botrun::eventsNamed(ev, "level_started");
    const auto done = botrun::eventsNamed(ev, "level_completed");
    ASSERT_EQ(started.size(), 1u) << "the refused level must not start";
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(ev[started[0]]["file"], "yard_gates.json");
    EXPECT_EQ(ev[started[0]]["level"], 16);  // after the fifteen and the refused one
    EXPECT_EQ(botrun::eventsNamed(ev, "task_counted").size(), 3u);
    const double limit = ev[done[0]]["time_limit"], left = ev[done[0]]["time_left"];
    EXPECT_EQ(limit, 35);
    EXPECT_GE(left, 0.3 * limit);
    EXPECT_LE(left, 0.6 * limit);
    // The first start's grant is the only coin change; no level is unlocked.
    for (size_t i = started[0]; i < ev.size(); ++i)
        EXPECT_NE(ev[i]["event"], "coins_changed") << ev[i].dump();
    const json record = readJson(data.path() + "/DataBase");
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["_Data"]["UnlockLevels"], 0);
    EXPECT_EQ(record["_Data"]["Coins"], 250);
    // Its best time, in its own file beside it.
    bool saved = false;
    for (size_t i = done[0]; i < ev.size(); ++i)
        saved |= ev[i]["event"] == "file_saved" && ev[i]["file"] == "levels/yard_gates.best";
    EXPECT_TRUE(saved);
    const json best = readJson(data.path() + "/levels/yard_gates.best");
    ASSERT_TRUE(best.is_object());
    EXPECT_EQ(best["bestTimeLeft"], left);

    // The next start shows it in the list.
    const std::string shown =
        "Your level - best: " + std::to_string(static_cast<int>(std::floor(left))) + " s left";
    json next = {
        {"steps",
         {{{"wait", 2.5}},
          {{"click", "GameManager/MainMenu/Play"}},
          {{"wait", 0.5}},
          {{"expect",
            {{"object", "GameManager/LevelSelection/List/Content/Own1/Machine"}, {"text", shown}}}}}}};
    std::ofstream(scripts.path() + "/next_start.json") << next.dump();
    const botrun::Play again = botrun::play(GW_BIN_DIR, scripts.path(), "next_start", data.path());
    EXPECT_EQ(again.status, 0) << again.output;
}

}  // namespace

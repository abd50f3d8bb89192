// A kill right after the level reward's save keeps the new balance for the next launch.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "tests/support/test_world.hpp"

namespace {

using nlohmann::json;

std::vector<json> readTrace(const std::string& path) {
    std::vector<json> ev;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded()) ev.push_back(j);
    }
    return ev;
}

// The balance of the reward once its save shows in the trace, else -1.
int savedReward(const std::vector<json>& ev) {
    for (size_t i = 0; i + 1 < ev.size(); ++i)
        if (ev[i]["event"] == "coins_changed" && ev[i]["new"].get<int>() > 250 &&
            ev[i + 1]["event"] == "file_saved" && ev[i + 1]["file"] == "DataBase")
            return ev[i]["new"];
    return -1;
}

TEST(RewardKill, AKillAfterTheRewardSaveKeepsTheNewBalance) {
    testing_support::TempDir data;
    std::string bin = std::string(GW_BIN_DIR) + "/groundworks";
    std::string trace = data.path() + "/t.jsonl";
    // The level 0 bot, then a long wait, so the run is still going when it is killed.
    json bot;
    std::ifstream(std::string(GW_SOURCE_DIR) + "/assets/scripts/bots/level00.json") >> bot;
    bot["steps"].push_back({{"wait", 600}});
    std::string script = data.path() + "/level00_then_wait.json";
    std::ofstream(script) << bot.dump();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(bin.c_str(), bin.c_str(), "--headless", "--fixed-dt", "0.0166667", "--seed", "1", "--data-dir",
              data.path().c_str(), "--trace", trace.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int reward = -1;
    bool exited = false;
    while (reward < 0 && !exited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        reward = savedReward(readTrace(trace));
        int status = 0;
        exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_GT(reward, 250) << "the run ended before its reward was saved";

    // The next launch reads the new balance.
    std::string trace2 = data.path() + "/t2.jsonl";
    std::string out;
    ASSERT_EQ(testing_support::runCommand(
                  bin + " --headless --frames 5 --data-dir " + data.path() + " --trace " + trace2, out),
              0)
        << out;
    int loaded = -1;
    for (auto& e : readTrace(trace2))
        if (e["event"] == "coins_changed" && e["old"] == 0) loaded = e["new"];
    EXPECT_EQ(loaded, reward);
}

}  // namespace

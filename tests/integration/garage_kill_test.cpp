// A machine bought in the garage is in both files the moment it is paid for: killed right after, the next
// launch has the lower balance and owns the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/platform/key_value_store.hpp"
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

// The purchase's new balance once both of its saves show in the trace, else -1.
int savedPurchase(const std::vector<json>& ev) {
    for (size_t i = 0; i + 2 < ev.size(); ++i)
        if (ev[i]["event"] == "coins_changed" && ev[i]["old"] == 5000 && ev[i + 1]["event"] == "file_saved" &&
            ev[i + 1]["file"] == "DataBase" && ev[i + 2]["event"] == "file_saved" &&
            ev[i + 2]["file"] == "profile.kvs")
            return ev[i]["new"];
    return -1;
}

TEST(GarageKill, AKillAfterThePurchaseKeepsTheMachineAndTheBalance) {
    testing_support::TempDir data;
    std::string src = std::string(GW_SOURCE_DIR) + "/assets/scripts/bots/garage01";
    {
        std::ifstream in(src + ".data/DataBase");
        std::ofstream(data.path() + "/DataBase") << in.rdbuf();
    }
    // The garage bot up to its purchase, then a long wait, so the run is still going when it is killed.
    json bot;
    std::ifstream(src + ".json") >> bot;
    json steps = json::array();
    for (auto& s : bot["steps"]) {
        steps.push_back(s);
        if (s.contains("click") && s["click"] == "GameManager/SelectionMenu/BuyButton") break;
    }
    ASSERT_EQ(steps.back()["click"], "GameManager/SelectionMenu/BuyButton");
    steps.push_back({{"wait", 600}});
    std::string script = data.path() + "/buy_then_wait.json";
    std::ofstream(script) << json{{"steps", steps}}.dump();

    std::string bin = std::string(GW_BIN_DIR) + "/groundworks";
    std::string trace = data.path() + "/t.jsonl";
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
    int balance = -1;
    bool exited = false;
    while (balance < 0 && !exited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        balance = savedPurchase(readTrace(trace));
        int status = 0;
        exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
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
    std::string trace2 = data.path() + "/t2.jsonl";
    std::string out;
    ASSERT_EQ(testing_support::runCommand(
                  bin + " --headless --frames 5 --data-dir " + data.path() + " --trace " + trace2, out),
              0)
        << out;
    int loaded = -1;
    for (auto& e : readTrace(trace2))
        if (e["event"] == "coins_changed" && e["old"] == 0) loaded = e["new"];
    EXPECT_EQ(loaded, 3800);
}

}  // namespace

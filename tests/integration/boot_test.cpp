// The whole program, headless, from boot to the main menu and through its buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "tests/support/test_world.hpp"

namespace {

TEST(Boot, ReachesTheMainMenuAndItsButtonsWork) {
    testing_support::TempDir data;
    std::string trace = data.path() + "/t.jsonl";
    std::string cmd = std::string(GW_BIN_DIR) + "/groundworks --headless --data-dir " + data.path() + " --trace " +
                      trace + " --script " + GW_SOURCE_DIR + "/tests/integration/scripts/boot_to_main_menu.json 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf;
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << out;

    std::vector<nlohmann::json> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    auto count = [&](const std::string& name, const std::string& key, const std::string& value) {
        int n = 0;
        for (auto& e : events) n += e["event"] == name && (key.empty() || e[key] == value);
        return n;
    };
    EXPECT_EQ(count("scene_loaded", "name", "Intro"), 1);
    EXPECT_EQ(count("scene_loaded", "name", "Plugins"), 1);
    EXPECT_EQ(count("scene_loaded", "name", "MenuScene"), 1);
    EXPECT_EQ(count("menu_shown", "name", "Setting"), 1);
    EXPECT_EQ(count("menu_shown", "name", "MainMenu"), 2);
    // First launch writes the settings record; pause, resume and the quit button write it again.
    EXPECT_EQ(count("file_saved", "file", "DataBase"), 4);
    EXPECT_EQ(count("file_saved", "file", "profile.kvs"), 1);
    EXPECT_GE(count("button_clicked", "", ""), 3);
}

}  // namespace

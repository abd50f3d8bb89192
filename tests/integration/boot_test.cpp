// The whole program, headless, from boot to the main menu and through its buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/test_world.hpp"

namespace {

// Builds one headless command line, runs it and returns the whole trace file as one string, so
// that two runs can be compared byte for byte. A non-zero exit status gives the text "run failed"
// instead of a partial trace.
std::string runTraced(const std::string& extraArgs, const std::string& trace, const std::string& data) {
    std::string cmd = std::string(GW_BIN_DIR) + "/groundworks --headless --data-dir " + data + " --trace " +
                      trace + " " + extraArgs;
    std::string output;
    int status = testing_support::runCommand(cmd, output);
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return status == 0 ? all : "run failed";
}

TEST(Boot, TheSameSeedAndScriptGiveTheSameTrace) {
    // Each run gets its own data folder, so the second starts as empty as the first and cannot
    // load what the first one saved.
    testing_support::TempDir a, b;
    std::string script = std::string(GW_SOURCE_DIR) + "/tests/engine/physics/drive_into_trigger.json";
    std::string args = "--seed 42 --scene PhysicsTest --script " + script;
    std::string first = runTraced(args, a.path() + "/t.jsonl", a.path());
    std::string second = runTraced(args, b.path() + "/t.jsonl", b.path());
    // Two failed runs would return the same text and pass the comparison below, so failure is
    // ruled out first.
    ASSERT_NE(first, "run failed");
    // Proves that the script got as far as the trigger, so the traces compared are not just the
    // start of a run.
    EXPECT_NE(first.find("trigger_entered"), std::string::npos);
    EXPECT_EQ(first, second);
}

TEST(Boot, ReachesTheMainMenuAndItsButtonsWork) {
    testing_support::TempDir data;
    std::string trace = data.path() + "/t.jsonl";
    std::string cmd = std::string(GW_BIN_DIR) + "/groundworks --headless --data-dir " + data.path() +
                      " --trace " + trace + " --script " + GW_SOURCE_DIR +
                      "/tests/integration/scripts/boot_to_main_menu.json";
    std::string out;
    int status = testing_support::runCommand(cmd, out);
    ASSERT_NE(status, -1) << out;  // it exited normally
    EXPECT_EQ(status, 0) << out;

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
    // First launch saves the settings record; pause, resume and the quit button save it again. Saves
    // that wait behind one being written may be written as one, but the quit waits for the last: the
    // newest file_saved of each file holds its last save.
    EXPECT_EQ(count("save_queued", "file", "DataBase"), 4);
    EXPECT_EQ(count("save_queued", "file", "profile.kvs"), 1);
    auto lastSaved = [&](const std::string& file) {
        int save = 0;
        for (auto& e : events)
            if (e["event"] == "file_saved" && e["file"] == file) save = e["save"];
        return save;
    };
    EXPECT_EQ(lastSaved("DataBase"), 4);
    EXPECT_EQ(lastSaved("profile.kvs"), 1);
    EXPECT_GE(count("button_clicked", "", ""), 3);
}

}  // namespace

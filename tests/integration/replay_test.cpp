// A windowed run records what the player did; played back headless with the same seed, frame by frame
// at the recorded lengths, it reaches the same trace events at the same frames. The data folder keeps
// the last run's recording, and the one before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/test_world.hpp"

namespace {

using testing_support::TempDir;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The trace's events as lines to compare: the frame and the fields, without the clock's time (the
// frame numbers already say when), the frame figures, and the data folder's own name. Saves reach the
// disk when the disk takes them, so file_saved is compared apart: the newest save each file reached.
struct Events {
    std::vector<std::string> lines;
    std::map<std::string, int> newestSave;
};
Events eventsOf(const std::string& trace, const std::string& dataDir) {
    Events out;
    std::istringstream in(readFile(trace));
    for (std::string line; std::getline(in, line);) {
        nlohmann::json e = nlohmann::json::parse(line);
        const std::string kind = e["event"].get<std::string>();
        if (kind == "frame_stats") continue;
        if (kind == "file_saved") {
            int& n = out.newestSave[e["file"].get<std::string>()];
            n = std::max(n, e.value("save", 0));
            continue;
        }
        e.erase("time");
        std::string text = e.dump();
        for (size_t at; (at = text.find(dataDir)) != std::string::npos;)
            text.replace(at, dataDir.size(), "DATA");
        out.lines.push_back(text);
    }
    return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(Replay, AWindowedRunPlayedBackHeadlessReachesTheSameEvents) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir tmp;
    const std::string script = tmp.write("play.json", R"({"steps": [
        {"wait": 60, "until": {"object": "GameManager/MainMenu", "active": true}},
        {"click": "GameManager/MainMenu/Play"},
        {"wait": 0.5},
        {"click": "GameManager/LevelSelection/List/Content/Level0"},
        {"click": "GameManager/LevelSelection/Details/PlayButton"},
        {"wait": 60, "until": {"object": "GameManager/HUD", "active": true}},
        {"key": ["W", "D"], "for": 1.0},
        {"app": "unfocus"}, {"wait": 0.2}, {"app": "focus"},
        {"touch": [[300, 100], [340, 160]], "for": 0.3},
        {"click": "GameManager/HUD/PauseButton"},
        {"wait": 60, "until": {"object": "GameManager/Pause", "active": true}},
        {"app": "quit"}]})");
    const std::string windowed = tmp.path() + "/windowed", played = tmp.path() + "/played";
    const std::string recording = tmp.path() + "/recording.json";
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string xvfb = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 " +
                             std::string(GW_SOURCE_DIR) + "/tests/support/xvfb-run-free ";
    std::string out;
    int rc = testing_support::runCommand(xvfb + GW_BIN_DIR + "/groundworks --data-dir " + windowed +
                                             " --window 640x360 --seed 5 --script " + script + " --record " +
                                             recording + " --trace " + tmp.path() + "/windowed.jsonl",
                                         out);
    ASSERT_EQ(rc, 0) << out;
    const std::string recorded = readFile(recording);
    const nlohmann::json r = nlohmann::json::parse(recorded);
    EXPECT_EQ(r["recorded"]["seed"], 5);
    EXPECT_EQ(r["recorded"]["truncated"], false);
    // The data folder keeps the same recording without being asked; it begins with the window's size.
    EXPECT_EQ(readFile(windowed + "/last_run.json"), recorded);
    EXPECT_EQ(r["steps"][0]["frames"][0][1], nlohmann::json::parse(R"(["size", 640, 360])"));
    EXPECT_NE(recorded.find("[\"key\", \"D\", 1]"), std::string::npos);
    EXPECT_NE(recorded.find("[\"focus\", 0]"), std::string::npos);
    EXPECT_NE(recorded.find("[\"touch\", 0, 300, 100, 1]"), std::string::npos);

    rc = testing_support::runCommand(std::string(GW_BIN_DIR) + "/groundworks --headless --data-dir " +
                                         played + " --seed 5 --script " + recording + " --trace " +
                                         tmp.path() + "/played.jsonl",
                                     out);
    ASSERT_EQ(rc, 0) << out;
    const Events a = eventsOf(tmp.path() + "/windowed.jsonl", windowed);
    const Events b = eventsOf(tmp.path() + "/played.jsonl", played);
    EXPECT_TRUE(contains(a.lines, "\"level_started\"")) << "the scripted run did not reach the level";
    // The first difference, rather than the two whole lists.
    size_t same = 0;
    while (same < a.lines.size() && same < b.lines.size() && a.lines[same] == b.lines[same]) ++same;
    EXPECT_EQ(same, a.lines.size()) << "windowed: " << (same < a.lines.size() ? a.lines[same] : "(ended)")
                                    << "\nplayed:   " << (same < b.lines.size() ? b.lines[same] : "(ended)");
    EXPECT_EQ(a.lines.size(), b.lines.size());
    EXPECT_EQ(a.newestSave, b.newestSave);
    // A headless run is not recorded.
    EXPECT_FALSE(std::ifstream(played + "/last_run.json").good());

    // The next windowed run sets the last one's recording aside, and its own starts from the saves the
    // first one left: played back into a fresh folder, it has them.
    const std::string settings = readFile(windowed + "/DataBase"),
                      profile = readFile(windowed + "/profile.kvs");
    ASSERT_FALSE(settings.empty());
    rc = testing_support::runCommand(xvfb + GW_BIN_DIR + "/groundworks --data-dir " + windowed +
                                         " --window 640x360 --frames 30 --trace " + tmp.path() +
                                         "/second.jsonl",
                                     out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(readFile(windowed + "/last_run.old.json"), recorded);
    const nlohmann::json last = nlohmann::json::parse(readFile(windowed + "/last_run.json"));
    EXPECT_EQ(last["recorded"]["frames"], 30);
    EXPECT_EQ(last["recorded"]["data"]["DataBase"], settings);
    EXPECT_EQ(last["recorded"]["data"]["profile.kvs"], profile);
    const std::string again = tmp.path() + "/again";
    rc = testing_support::runCommand(std::string(GW_BIN_DIR) + "/groundworks --headless --data-dir " + again +
                                         " --script " + windowed + "/last_run.json --trace " + tmp.path() +
                                         "/again.jsonl",
                                     out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(eventsOf(tmp.path() + "/again.jsonl", again).lines,
              eventsOf(tmp.path() + "/second.jsonl", windowed).lines);
    // Played into a folder that holds saves, it would overwrite them: refused.
    rc = testing_support::runCommand(
        std::string(GW_BIN_DIR) + "/groundworks --headless --data-dir " + windowed + " --script " + recording,
        out);
    EXPECT_EQ(rc, 2) << out;
    EXPECT_NE(out.find("a recording plays into a data folder without saves"), std::string::npos) << out;
}

}  // namespace

// The game binary seen from outside: exit status, trace, asset errors and scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "tests/support/test_world.hpp"

namespace {

using testing_support::TempDir;

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

Result runGame(const std::string& args, const std::string& envPrefix = "") {
    // Never the player's own data folder.
    TempDir data;
    std::string extra = args.find("--data-dir") == std::string::npos ? " --data-dir " + data.path() : "";
    Result r;
    r.status = testing_support::runCommand(
        envPrefix + std::string(GW_BIN_DIR) + "/groundworks " + args + extra, r.output);
    return r;
}

std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> v;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) v.push_back(nlohmann::json::parse(line));
    return v;
}

TEST(App, HeadlessRunWritesSceneLoadedForBuildIndexZero) {
    TempDir tmp;
    std::string trace = tmp.path() + "/t.jsonl";
    Result r = runGame("--headless --frames 30 --data-dir " + tmp.path() + " --trace " + trace);
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = readTrace(trace);
    ASSERT_FALSE(events.empty());
    const auto& first = events.front();
    EXPECT_EQ(first["event"], "scene_loaded");
    EXPECT_EQ(first["index"], 0);
    EXPECT_TRUE(first.contains("frame") && first.contains("time"));
}

TEST(App, BrokenTemplateStopsTheProgramWithFilePointerAndField) {
    TempDir assets;
    assets.write("scenes/build.json", R"({"scenes": ["Start"]})");
    assets.write("scenes/Start.json", R"([{"name": "Root", "children": [{"template": "props/crate"}]}])");
    assets.write("templates/props/crate.json",
                 R"({"name": "Crate", "transform": {"position": [0, 0, 0], "spin": 3}})");
    Result r = runGame("--headless --frames 5 --assets " + assets.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("templates/props/crate.json: /transform/spin: unknown key 'spin' in transform"),
              std::string::npos)
        << r.output;
}

TEST(App, ScriptExpectationsPassAndFailByStep) {
    TempDir tmp;
    tmp.write("assets/scenes/build.json", R"({"scenes": ["Intro"]})");
    tmp.write("assets/scenes/Intro.json", R"([{"name": "Still"},
        {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "hi"}]}])");
    const std::string base = "--headless --assets " + tmp.path() + "/assets --script ";
    std::string ok = tmp.write("ok.json", R"({"steps": [{"wait": 0.1}, {"key": "W", "for": 0.2},
        {"expect": {"scene": "Intro"}}, {"app": "pause"}, {"app": "resume"}]})");
    Result good = runGame(base + ok);
    EXPECT_EQ(good.status, 0) << good.output;

    std::string bad =
        tmp.write("bad.json", R"({"steps": [{"wait": 0.1}, {"expect": {"scene": "MenuScene"}}]})");
    Result failed = runGame(base + bad);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("script step 2 (expect) failed: scene is 'Intro', expected 'MenuScene'"),
              std::string::npos)
        << failed.output;

    // A wait until an expectation holds ends as soon as it does, and fails if it never does.
    struct UntilCase {
        const char* until;
        int status;
    } untils[] = {{R"({"scene": "Intro"})", 0}, {R"({"object": "Hidden", "active": true})", 1}};
    for (auto& c : untils) {
        SCOPED_TRACE(c.until);
        std::string f =
            tmp.write("until.json", std::string(R"({"steps": [{"wait": 0.5, "until": )") + c.until + "}]}");
        Result r = runGame(base + f + " --trace " + tmp.path() + "/until.jsonl");
        EXPECT_EQ(r.status, c.status) << r.output;
        auto events = readTrace(tmp.path() + "/until.jsonl");
        ASSERT_FALSE(events.empty());
        // Held at once: the run ends on its first frame; never: after the half second.
        if (c.status == 0) {
            EXPECT_LE(events.back()["frame"].get<int>(), 2);
        }
        if (c.status == 1) {
            EXPECT_NE(r.output.find("script step 1 (wait until) failed after 0.5 s: 'Hidden' is inactive"),
                      std::string::npos)
                << r.output;
        }
    }

    // A quit ends the script successfully, with steps left that never run.
    std::string quit = tmp.write("quit.json", R"({"steps": [{"app": "quit"}, {"wait": 0.5},
        {"expect": {"scene": "never checked"}}]})");
    Result quits = runGame(base + quit);
    EXPECT_EQ(quits.status, 0) << quits.output;

    // A text is read from a shown object unless the step says it may be hidden.
    struct TextCase {
        const char* expect;
        int status;
    } texts[] = {{R"({"object": "Hidden", "text": "hi"})", 1},
                 {R"({"object": "Hidden", "text": "hi", "active": false})", 0}};
    for (auto& c : texts) {
        SCOPED_TRACE(c.expect);
        std::string f = tmp.write("text.json", std::string(R"({"steps": [{"expect": )") + c.expect + "}]}");
        Result r = runGame(base + f);
        EXPECT_EQ(r.status, c.status) << r.output;
        if (c.status) {
            EXPECT_NE(r.output.find("'Hidden' is not active in the hierarchy"), std::string::npos)
                << r.output;
        }
    }

    std::string logs = tmp.write("log.json", R"({"steps": [{"expect": {"log": "no such line"}}]})");
    Result noLine = runGame(base + logs);
    EXPECT_EQ(noLine.status, 1);
    EXPECT_NE(noLine.output.find("no log line containing 'no such line'"), std::string::npos)
        << noLine.output;
}

TEST(App, CommandLineRefusesWhatThisBuildCannotDo) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--headless --frames 1 --screenshot s.png", "--screenshot"},
        {"--headless --frames 1 --window 12x", "--window"},
        {"--headless --frames 1 --seconds 2", "excludes"},
        {"--headless --no-such-flag", "no-such-flag"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = runGame(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST(App, WithoutADisplayItSaysHowToGetAWindowAndStops) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    Result r = runGame("--frames 2 --fixed-dt 0.01", noDisplay);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("xvfb-run -a ./play"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;

    Result headless = runGame("--headless --frames 2", noDisplay);
    EXPECT_EQ(headless.status, 0) << headless.output;
}

TEST(App, TheConsoleNamesTheDataFolderFirstAndKeepsInfoLinesForTheLogFile) {
    TempDir data;
    const std::string args = "--headless --frames 90 --data-dir " + data.path();
    Result quiet = runGame(args);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output.rfind("Groundworks data folder: " + data.path() + "\n", 0), 0u) << quiet.output;
    // Loads and saves log the whole settings record: never on the console.
    EXPECT_EQ(quiet.output.find("_Data"), std::string::npos) << quiet.output;
    Result again = runGame(args);  // a later launch has nothing to warn about: one line
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(std::count(again.output.begin(), again.output.end(), '\n'), 1) << again.output;
    std::ifstream log(data.path() + "/groundworks.log");
    std::stringstream logged;
    logged << log.rdbuf();
    EXPECT_NE(logged.str().find("_Data"), std::string::npos) << logged.str();

    Result verbose = runGame(args + " --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("_Data"), std::string::npos) << verbose.output;
}

}  // namespace

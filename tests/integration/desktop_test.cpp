// The desktop page of the settings screen and the file it keeps: a change made there is on the page at
// the next launch, and a broken or hostile file starts the game on the defaults with a warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/desktop_settings.hpp"
#include "engine/platform/files.hpp"
#include "tests/support/test_world.hpp"

namespace {

using nlohmann::json;

// Runs one whole launch of the game: saves the steps as script.json in the data folder, starts the
// headless binary on that same folder with a fixed time step and seed, and returns its exit
// status. The tests take 0 to mean that the script's expectations held. `out` gets stdout and
// stderr together, so a failed run can be printed. Calling it again with the same folder replaces
// the script but leaves the settings file, which is how a test plays the next launch.
int runScript(const std::string& data, const json& steps, std::string& out) {
    const std::string script = data + "/script.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the command below opens the file.
    std::ofstream(script) << json{{"steps", steps}}.dump();
    return testing_support::runCommand(
        std::string(GW_BIN_DIR) + "/groundworks --headless --fixed-dt 0.0166667 --seed 1 --data-dir " + data +
            " --script " + script + " 2>&1",
        out);
}

// Ends in a slash because row paths are appended to it directly.
const char* kPage = "GameManager/Setting/DesktopPanel/Rows/";

// The clicks start from the main menu, so these steps must come first in a launch. They are
// returned as an array for each test to push its own steps onto.
json toThePage() {
    return json::array({{{"wait", 2.5}},
                        {{"click", "GameManager/MainMenu/Settings"}},
                        {{"wait", 0.5}},
                        {{"click", "GameManager/Setting/Desktop"}},
                        {{"wait", 0.2}}});
}

// Builds the step that checks the text of one object, given by its path below kPage.
json shows(const std::string& row, const std::string& text) {
    return {{"expect", {{"object", std::string(kPage) + row}, {"text", text}}}};
}

// Two launches share one folder. The file is also parsed in between, so a failure tells whether
// the saving or the loading went wrong.
TEST(DesktopPage, ItsChangesAreKeptForTheNextLaunch) {
    testing_support::TempDir data;
    json first = toThePage();
    // The first two expectations pin down what a fresh folder shows, ISO and 15 %, so the later
    // SAE and 0 % can only come from the clicks. Four presses of Less must cover 15 points, at
    // least 3.75 each on average, and must not carry the value below zero.
    for (json step : {shows("StickPattern/Change/Label", "ISO"), shows("DeadZone/State", "15 %"),
                      json{{"click", std::string(kPage) + "StickPattern/Change"}},
                      json{{"click", std::string(kPage) + "DeadZone/Less"}},
                      json{{"click", std::string(kPage) + "DeadZone/Less"}},
                      json{{"click", std::string(kPage) + "DeadZone/Less"}},
                      json{{"click", std::string(kPage) + "DeadZone/Less"}}, json{{"wait", 0.2}},
                      shows("StickPattern/Change/Label", "SAE"), shows("DeadZone/State", "0 %")})
        first.push_back(step);
    std::string out;
    // Stops the test on failure, because the checks below read the file that this run leaves.
    ASSERT_EQ(runScript(data.path(), first, out), 0) << out;
    std::vector<std::string> warnings;
    const auto kept = engine::DesktopSettings::fromText(
        *engine::readFile(data.path() + "/" + engine::DesktopSettings::kFile), warnings);
    // The file the game writes must be one its own reader accepts without complaint.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(kept.stickPattern, "SAE");
    EXPECT_EQ(kept.padDeadZone, 0.0f);  // held at the bottom of its range
    // This launch clicks nothing on the page, and both expected texts differ from those of a fresh
    // folder, so they must have come from the file.
    json second = toThePage();
    second.push_back(shows("StickPattern/Change/Label", "SAE"));
    second.push_back(shows("DeadZone/State", "0 %"));
    ASSERT_EQ(runScript(data.path(), second, out), 0) << out;
}

TEST(DesktopPage, ABrokenOrHostileFileStartsOnTheDefaultsWithAWarning) {
    // The first text is well-formed JSON with bad values: sizes out of range, a string holding a
    // single NUL character, and 1e308, which fits a double but not a float, whose limit is about
    // 3.4e38. The second fails in the parser itself.
    const std::string hostile[] = {
        "{\"window\": {\"width\": 99999999, \"height\": -5}, \"stickPattern\": \"\\u0000\", \"padDeadZone\": "
        "1e308}",
        "not json at all {",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        testing_support::TempDir data;
        // The file has to be in place before the launch, since it is the start that must cope with
        // it.
        data.write(engine::DesktopSettings::kFile, text);
        json steps = toThePage();
        steps.push_back(shows("StickPattern/Change/Label", "ISO"));
        steps.push_back(shows("DeadZone/State", "15 %"));
        // Falling back to the defaults silently is a failure too: the log must mention the
        // settings.
        steps.push_back({{"expect", {{"log", "The desktop settings"}}}});
        std::string out;
        // Does not end the test, so the other text is still tried when one fails.
        EXPECT_EQ(runScript(data.path(), steps, out), 0) << out;
    }
}

TEST(DesktopPage, KeysAndPadButtonsAreRebound) {
    testing_support::TempDir data;
    const std::string page = "GameManager/Setting/BindingsPanel/Rows/";
    json steps = toThePage();
    // Clicking a key button makes it wait for input, shown by its "Press a key" label, and the
    // next key pressed replaces the first of the row's two: "W / UpArrow" becomes "I / UpArrow".
    // The pad button is rebound the same way, from A to RightShoulder.
    for (json step : {json{{"click", std::string(kPage) + "Bindings/Change"}}, json{{"wait", 0.2}},
                      json{{"expect", {{"object", page + "Throttle/Key/Label"}, {"text", "W / UpArrow"}}}},
                      json{{"expect", {{"object", page + "Pick/Pad/Label"}, {"text", "A"}}}},
                      json{{"click", page + "Throttle/Key"}},
                      json{{"expect", {{"object", page + "Throttle/Key/Label"}, {"text", "Press a key"}}}},
                      json{{"key", "I"}, {"for", 0.1}}, json{{"click", page + "Pick/Pad"}},
                      json{{"gamepad", {{"buttons", {"RightShoulder"}}}}}, json{{"wait", 0.2}},
                      json{{"expect", {{"object", page + "Throttle/Key/Label"}, {"text", "I / UpArrow"}}}},
                      json{{"expect", {{"object", page + "Pick/Pad/Label"}, {"text", "RightShoulder"}}}}})
        steps.push_back(step);
    std::string out;
    ASSERT_EQ(runScript(data.path(), steps, out), 0) << out;
    std::vector<std::string> warnings;
    const auto kept = engine::DesktopSettings::fromText(
        *engine::readFile(data.path() + "/" + engine::DesktopSettings::kFile), warnings);
    EXPECT_TRUE(warnings.empty());
    // Keys are indexed by action and then by slot, slot 0 being the one shown first in the label;
    // the pad has a single button for an action.
    EXPECT_EQ(kept.bindings.keys[static_cast<size_t>(engine::Action::Throttle)][0], engine::KeyCode::I);
    EXPECT_EQ(kept.bindings.pad[static_cast<size_t>(engine::Action::Pick)], engine::PadButton::RightShoulder);
    // Defaults puts them back.
    json reset = toThePage();
    reset.push_back({{"click", std::string(kPage) + "Bindings/Change"}});
    // Proves that the rebinding outlived the first launch. Without it, a lost file would also show
    // "W / UpArrow" at the end and the reset would seem to work.
    reset.push_back({{"expect", {{"object", page + "Throttle/Key/Label"}, {"text", "I / UpArrow"}}}});
    reset.push_back({{"click", "GameManager/Setting/BindingsPanel/Reset"}});
    reset.push_back({{"wait", 0.1}});
    reset.push_back({{"expect", {{"object", page + "Throttle/Key/Label"}, {"text", "W / UpArrow"}}}});
    ASSERT_EQ(runScript(data.path(), reset, out), 0) << out;
}

// A windowed run keeps its window's size for the next one, which opens at it unless --window says
// otherwise.
TEST(DesktopWindow, TheWindowsSizeIsKeptBetweenRuns) {
    if (!testing_support::haveCommand("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testing_support::TempDir data;
    // Runs 20 frames in a real window on a virtual display, then returns the settings left in the
    // shared folder. Its checks are EXPECTs because gtest's ASSERT macros return void and cannot
    // be used in a function that returns a value.
    auto run = [&](const std::string& args) {
        std::string out;
        // The window system's libraries keep memory to the end, which the leak checker would call a leak.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The leak switch is appended to the caller's own options, so those still apply. With the
        // variable unset, the null pointer is replaced first and the value becomes
        // ":detect_leaks=0".
        int rc = testing_support::runCommand(
            "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 " +
                std::string(GW_SOURCE_DIR) + "/tests/support/xvfb-run-free -s '-screen 0 1920x1080x24' " +
                GW_BIN_DIR + "/groundworks --data-dir " + data.path() + " --frames 20 " + args + " 2>&1",
            out);
        EXPECT_EQ(rc, 0) << out;
        std::vector<std::string> warnings;
        auto text = engine::readFile(data.path() + "/" + engine::DesktopSettings::kFile);
        EXPECT_TRUE(text) << out;
        return engine::DesktopSettings::fromText(text ? *text : "", warnings);
    };
    const auto first = run("--window 800x450");
    EXPECT_EQ(first.windowWidth, 800);
    EXPECT_EQ(first.windowHeight, 450);
    EXPECT_FALSE(first.fullscreen);
    // No size asked for: the kept one, written back unchanged.
    const auto second = run("");
    EXPECT_EQ(second.windowWidth, 800);
    EXPECT_EQ(second.windowHeight, 450);
}

}  // namespace

// A broken content file that the menus or the level catalogue reach stops the start before the main
// menu: exit status 2 and one line naming the file, the JSON pointer and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

// A copy of the game's content to break.
struct Assets {
    TempDir dir;
    std::string root = dir.path() + "/assets";
    Assets() { fs::copy(testing_support::realAssets(), root, fs::copy_options::recursive); }
    std::string path(const std::string& rel) const { return root + "/" + rel; }
    std::string text(const std::string& rel) const {
        std::ifstream in(path(rel));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    json read(const std::string& rel) const { return json::parse(text(rel)); }
    void write(const std::string& rel, const std::string& t) const { std::ofstream(path(rel)) << t; }
    void truncate(const std::string& rel) const {
        std::string t = text(rel);
        write(rel, t.substr(0, t.size() / 2));
    }
};

// The pointer of the one place a file holds this string.
std::string pointerOf(const json& doc, const std::string& value) {
    const json flat = doc.flatten();
    for (auto& [ptr, v] : flat.items())
        if (v == value) return ptr;
    return "not found";
}

constexpr const char* kGameplay = "scenes/GamePlayScene.json";

// The level catalogue's component in the gameplay scene.
std::string catalogue(const json& scene) {
    std::string type = pointerOf(scene, "LevelManager");
    return type.substr(0, type.size() - std::string("/type").size());
}

struct Case {
    const char* name;
    std::function<void(const Assets&)> breakIt;
    // The line the start ends with: exactly this, or (for a parse error, whose details are the JSON
    // library's) this and then anything.
    std::function<std::string(const Assets&)> line;
    bool prefix = false;
};

TEST(BrokenContent, StopsTheStartWithItsLineAndExitStatusTwo) {
    const std::string level = "templates/levels/level00.json";
    const Case cases[] = {
        {"a truncated level template", [&](const Assets& a) { a.truncate(level); },
         [&](const Assets&) { return level + ": /"; }, true},
        {"a value of the wrong type",
         [&](const Assets& a) {
             json t = a.read(level);
             t["active"] = "yes";
             a.write(level, t.dump());
         },
         [&](const Assets&) { return level + ": /active: expected a bool"; }},
        {"objects nested too deep",
         [&](const Assets& a) {
             json t = a.read(level), leaf = {{"name", "n"}};
             for (int i = 0; i < 200; ++i) leaf = {{"name", "n"}, {"children", json::array({leaf})}};
             t["children"].push_back(leaf);
             a.write(level, t.dump());
         },
         [&](const Assets& a) {
             std::string at = "/children/" + std::to_string(a.read(level)["children"].size() - 1);
             for (int i = 0; i < 127; ++i) at += "/children/0";
             return level + ": " + at + ": objects nested deeper than 128 levels";
         }},
        {"a missing level template",
         [](const Assets& a) { fs::remove(a.path("templates/levels/level03.json")); },
         [](const Assets& a) {
             return std::string(kGameplay) + ": " + pointerOf(a.read(kGameplay), "levels/level03") +
                    ": no template 'levels/level03'";
         }},
        {"a template that includes itself",
         [&](const Assets& a) {
             json t = a.read(level);
             t["children"].push_back({{"template", "levels/level00"}});
             a.write(level, t.dump());
         },
         [&](const Assets& a) {
             return level + ": /children/" + std::to_string(a.read(level)["children"].size() - 1) +
                    "/template: template 'levels/level00' includes itself";
         }},
        {"a missing vehicle template",
         [](const Assets& a) { fs::remove(a.path("templates/vehicles/mixer_truck_pour.json")); },
         [](const Assets& a) {
             return std::string(kGameplay) + ": " +
                    pointerOf(a.read(kGameplay), "vehicles/mixer_truck_pour") +
                    ": no template 'vehicles/mixer_truck_pour'";
         }},
        {"a broken material", [](const Assets& a) { a.truncate("materials/machines/yellow.json"); },
         [](const Assets&) { return std::string("materials/machines/yellow.json: /"); }, true},
        {"a truncated configuration file", [](const Assets& a) { a.truncate("config.json"); },
         [](const Assets&) { return std::string("config.json: /"); }, true},
        {"a configuration setting of the wrong kind",
         [](const Assets& a) {
             json c = a.read("config.json");
             c["connectivity"]["probe"] = 8080;
             a.write("config.json", c.dump());
         },
         [](const Assets&) { return std::string("config.json: /connectivity/probe: expected a string"); }},
        {"an empty level list",
         [](const Assets& a) {
             json s = a.read(kGameplay);
             s[json::json_pointer(catalogue(s) + "/ChallangeMode")] = json::array();
             a.write(kGameplay, s.dump());
         },
         [](const Assets& a) {
             return std::string(kGameplay) + ": " + catalogue(a.read(kGameplay)) +
                    "/ChallangeMode: the level catalogue lists no levels";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets assets;
        c.breakIt(assets);
        TempDir data;
        std::string out;
        int status = testing_support::runCommand(
            std::string(GW_BIN_DIR) + "/groundworks --headless --frames 300 --assets " + assets.root +
                " --data-dir " + data.path() + " --trace " + data.path() + "/t.jsonl",
            out);
        EXPECT_EQ(status, 2) << out;
        // The data folder's line, then the broken file's line and nothing else.
        const std::string first = "Groundworks data folder: " + data.path() + "\n";
        ASSERT_EQ(out.rfind(first, 0), 0u) << out;
        std::string rest = out.substr(first.size());
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.find('\n'), rest.size() - 1) << rest;
        rest.pop_back();
        const std::string want = c.line(assets);
        if (c.prefix) {
            // A file that is not JSON: its line names where the parse stopped.
            EXPECT_EQ(rest.rfind(want, 0), 0u) << rest;
            EXPECT_NE(rest.find(": invalid JSON: "), std::string::npos) << rest;
        } else {
            EXPECT_EQ(rest, want);
        }
        // It stopped before the first scene, let alone the main menu.
        std::ifstream trace(data.path() + "/t.jsonl");
        std::stringstream events;
        events << trace.rdbuf();
        EXPECT_EQ(events.str().find("scene_loaded"), std::string::npos) << events.str();
    }
}

// The start-up check's sound verdict is kept in the data folder and spares later starts the check while
// nothing changed; any change to a file (here one that breaks it, then its mending) is checked again,
// and a broken file still stops every start.
TEST(BrokenContent, AVerdictKeptFromAnEarlierStartNeverHidesAChangedFile) {
    Assets assets;
    TempDir data;
    const std::string verdict = data.path() + "/content_checked";
    auto start = [&](std::string& out) {
        out.clear();
        return testing_support::runCommand(std::string(GW_BIN_DIR) +
                                               "/groundworks --headless --frames 2 --assets " + assets.root +
                                               " --data-dir " + data.path() + " --verbose",
                                           out);
    };
    const std::string skipped = "it is not checked again";
    std::string out;
    ASSERT_EQ(start(out), 0) << out;
    EXPECT_EQ(out.find(skipped), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(verdict));
    ASSERT_EQ(start(out), 0) << out;
    EXPECT_NE(out.find(skipped), std::string::npos) << out;

    // Broken with its size kept: only its bytes tell.
    const std::string level = "templates/levels/level00.json";
    const std::string good = assets.text(level);
    json t = assets.read(level);
    t["active"] = "yes";
    std::string bad = t.dump();
    ASSERT_LT(bad.size(), good.size());
    bad.append(good.size() - bad.size(), ' ');
    assets.write(level, bad);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(start(out), 2) << out;
        EXPECT_NE(out.find(level + ": /active: expected a bool"), std::string::npos) << out;
        EXPECT_EQ(out.find(skipped), std::string::npos) << out;
    }
    // Mended to the very bytes found sound before: that verdict holds again.
    assets.write(level, good);
    ASSERT_EQ(start(out), 0) << out;
    EXPECT_NE(out.find(skipped), std::string::npos) << out;
    // A file added anywhere under the assets folder is a change too: checked once, then trusted.
    assets.write("templates/levels/extra.json", "{}");
    ASSERT_EQ(start(out), 0) << out;
    EXPECT_EQ(out.find(skipped), std::string::npos) << out;
    ASSERT_EQ(start(out), 0) << out;
    EXPECT_NE(out.find(skipped), std::string::npos) << out;
}

}  // namespace

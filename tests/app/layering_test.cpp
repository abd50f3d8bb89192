// Which folder may include which. Every folder of the repository that holds C++ stands in one order,
// from the bottom up: the engine, the game folders (the game state first), app, then tools and bench,
// then the tests. A folder includes only itself and folders below it; inside the engine, a folder
// includes only the engine folders its library links (the CMakeLists.txt beside it). Apart from the
// order, the include graph between folders must have no cycle at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The game folders, bottom first: each may include the ones before it, never one after it. Where a
// lower folder must call up (a button's tap sound, an advert paying, a blast failing the level), the
// call goes through an interface or a slot the lower folder owns (state/game_menus.hpp,
// flow/flow_hooks.hpp), an event list, or the game state.
const std::vector<std::string> kGameOrder = {"state",     "flow", "audio_env", "camera",
                                             "machinery", "ads",  "ui",        "openworld"};

// Every top folder with C++ in it, by rank: a folder may include folders of a lower rank, and its own.
// The game folders all share one rank here; kGameOrder orders them among themselves.
const std::map<std::string, int> kRank = {
    {"engine", 0}, {"game", 1}, {"app", 2}, {"tools", 3}, {"bench", 3}, {"tests", 4},
};

// Every engine folder and the engine folders it may include; keep in step with its library's links.
const std::map<std::string, std::set<std::string>> kEngineReach = {
    {"engine/core", {}},
    {"engine/input", {"engine/core"}},
    {"engine/anim", {"engine/core"}},
    {"engine/audio", {"engine/core"}},
    // The camera package stand-in's zoom buttons are hold buttons; the local ads provider draws its
    // panels with the UI widgets.
    {"engine/services", {"engine/core", "engine/ui"}},
    // Skinned meshes draw the blend-shape weights the animation writes.
    {"engine/render", {"engine/core", "engine/anim"}},
    // Pointers come from input, and the on-screen driving controls set its driving axes.
    {"engine/ui", {"engine/core", "engine/input", "engine/render"}},
    // Mesh colliders take their object's mesh; the vehicle controller reads the axes through engine/core.
    {"engine/physics", {"engine/core", "engine/render"}},
    // The window feeds input and resizes the renderer.
    {"engine/platform", {"engine/core", "engine/input", "engine/render"}},
};

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string topOf(const std::string& folder) { return folder.substr(0, folder.find('/')); }

int gameIndex(const std::string& top) {
    auto it = std::find(kGameOrder.begin(), kGameOrder.end(), top);
    return it == kGameOrder.end() ? -1 : static_cast<int>(it - kGameOrder.begin());
}

// The node of the folder graph a file belongs to: an engine folder, or a top folder.
std::string nodeOf(const std::string& file) {
    const std::string folder = folderOf(file), top = topOf(folder);
    if (top == "engine") return folder.substr(0, folder.find('/', 7));
    return top;
}

// What is wrong with `file` (a path from the repository root) including `inc` (also from the root);
// empty when it may.
std::string violation(const std::string& file, const std::string& inc) {
    const std::string from = nodeOf(file), to = nodeOf(inc);
    if (from == to) return "";
    const std::string fromTop = topOf(from), toTop = topOf(to);
    auto rankOf = [](const std::string& top) {
        if (gameIndex(top) >= 0) return kRank.at("game");
        auto it = kRank.find(top);
        return it == kRank.end() ? -1 : it->second;
    };
    const int fromRank = rankOf(fromTop), toRank = rankOf(toTop);
    if (fromRank < 0) return file + ": " + fromTop + "/ has no place in the order of the folders";
    if (toRank < 0) return file + " includes " + inc + ": " + toTop + "/ has no place in the order";
    if (fromTop == "engine" && toTop == "engine") {
        auto it = kEngineReach.find(from);
        if (it == kEngineReach.end()) return file + ": " + from + " is missing from the engine table";
        if (!it->second.count(to)) return file + " includes " + inc + ": " + from + " may not include " + to;
        return "";
    }
    if (toRank > fromRank || (toRank == fromRank && fromTop != toTop && fromRank != kRank.at("game")))
        return file + " includes " + inc + ": " + fromTop + "/ stands below " + toTop + "/";
    if (fromRank == kRank.at("game") && toRank == fromRank && gameIndex(toTop) > gameIndex(fromTop))
        return file + " includes " + inc + ": " + fromTop + "/ stands below " + toTop +
               "/ in the game's order";
    return "";
}

std::vector<std::string> includesOf(const fs::path& p) {
    static const std::regex re(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> out;
    std::ifstream in(p);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, re)) out.push_back(m[1]);
    return out;
}

using Graph = std::map<std::string, std::set<std::string>>;

// One cycle of the graph, as the folders along it with the first repeated at the end; empty when none.
std::vector<std::string> findCycle(const Graph& g) {
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::vector<std::string> path, cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& v) {
        state[v] = 1;
        path.push_back(v);
        if (auto it = g.find(v); it != g.end())
            for (const std::string& w : it->second) {
                if (state[w] == 1) {
                    cycle.assign(std::find(path.begin(), path.end(), w), path.end());
                    cycle.push_back(w);
                    return true;
                }
                if (state[w] == 0 && visit(w)) return true;
            }
        path.pop_back();
        state[v] = 2;
        return false;
    };
    for (const auto& [v, _] : g)
        if (state[v] == 0 && visit(v)) return cycle;
    return {};
}

// Every C++ file of the repository, by path from the root, with the repository includes it makes.
std::map<std::string, std::vector<std::string>> repositorySources() {
    const fs::path root = GW_SOURCE_DIR;
    std::map<std::string, std::vector<std::string>> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with(".") || name.starts_with("build"))) {
            it.disable_recursion_pending();
            continue;
        }
        const auto ext = it->path().extension();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
        const std::string file = fs::relative(it->path(), root).generic_string();
        if (file.find('/') == std::string::npos) continue;
        auto& incs = out[file];
        // Includes are written from the repository root; anything else is a library's own header.
        for (const std::string& inc : includesOf(it->path()))
            if (fs::exists(root / inc)) incs.push_back(inc);
    }
    return out;
}

TEST(Layering, TheRulesRefuseWhatTheOrderForbids) {
    struct Case {
        const char* file;
        const char* inc;
        bool allowed;
    } cases[] = {
        {"engine/core/runtime.cpp", "engine/core/log.hpp", true},
        {"engine/core/runtime.cpp", "engine/render/mesh.hpp", false},
        {"engine/physics/collider.cpp", "engine/render/mesh.hpp", true},
        {"engine/physics/collider.cpp", "engine/input/input.hpp", false},
        {"engine/ui/widgets.cpp", "ui/ui_manager.hpp", false},
        {"engine/render/mesh.cpp", "state/data_base.hpp", false},
        {"engine/newfolder/a.cpp", "engine/core/log.hpp", false},
        {"state/coins.cpp", "engine/platform/files.hpp", true},
        {"state/coins.cpp", "flow/game_manager.hpp", false},
        {"flow/game_manager.cpp", "state/game_menus.hpp", true},
        {"flow/game_manager.cpp", "ui/ui_manager.hpp", false},
        {"audio_env/sounds_manager.hpp", "flow/game_manager.hpp", true},
        {"audio_env/sounds_manager.hpp", "ui/ui_manager.hpp", false},
        {"machinery/excavator.cpp", "camera/camera.hpp", true},
        {"machinery/excavator.cpp", "ads/ad_manager.hpp", false},
        {"ads/rewarded_ads_controller.cpp", "ui/pop_up_ui.hpp", false},
        {"ui/ui_manager.cpp", "openworld/open_world_manager.hpp", false},
        {"openworld/open_world_manager.cpp", "ui/ui_manager.hpp", true},
        {"ui/ui_manager.cpp", "app/boot.hpp", false},
        {"app/boot.cpp", "ui/ui_manager.hpp", true},
        {"app/boot.cpp", "tools/check_assets.hpp", false},
        {"tools/check_assets.cpp", "app/boot.hpp", true},
        {"tools/check_assets.cpp", "bench/alloc_hook.hpp", false},
        {"bench/frame_bench.cpp", "tests/support/test_world.hpp", false},
        {"tests/app/app_test.cpp", "app/boot.hpp", true},
        {"scratch/x.cpp", "engine/core/log.hpp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(violation(c.file, c.inc).empty(), c.allowed) << c.file << " -> " << c.inc;
}

TEST(Layering, ACycleIsFoundWhereverItIs) {
    EXPECT_TRUE(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {}}, {"d", {"a", "c"}}}).empty());
    EXPECT_EQ(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}),
              (std::vector<std::string>{"b", "c", "b"}));
    EXPECT_EQ(findCycle({{"x", {"x"}}}), (std::vector<std::string>{"x", "x"}));
}

TEST(Layering, NoSourceIncludesAgainstTheOrderAndNoFoldersIncludeEachOtherInACircle) {
    const auto sources = repositorySources();
    std::vector<std::string> found;
    std::set<std::string> tops;
    Graph graph;
    for (const auto& [file, incs] : sources) {
        tops.insert(topOf(file));
        for (const std::string& inc : incs) {
            if (std::string why = violation(file, inc); !why.empty()) found.push_back(why);
            if (nodeOf(file) != nodeOf(inc)) graph[nodeOf(file)].insert(nodeOf(inc));
        }
    }
    // The scan reached every part of the repository that holds code.
    for (const char* top : {"engine", "state", "flow", "openworld", "app", "tools", "bench", "tests"})
        EXPECT_TRUE(tops.count(top)) << top;
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    EXPECT_EQ(findCycle(graph), std::vector<std::string>{});
}

}  // namespace

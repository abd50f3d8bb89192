// Which folder may include which: the engine never includes the game, engine/core no other engine folder,
// an engine folder only the folders its library links (the CMakeLists.txt beside it), and a game folder
// another game folder only where the table below says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kGameFolders = {"flow",      "machinery", "ui",       "camera",
                                            "audio_env", "ads",       "openworld"};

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

// Game folders reaching each other, and why.
struct Reach {
    const char* from;
    const char* to;
    const char* why;
};
const Reach kGameReach[] = {
    {"flow", "ui",
     "GameManager sets the quality through GameQualitySettings and shows menus through UIManager"},
    {"flow", "audio_env", "GameManager starts the menu and gameplay music through SoundsManager"},
    {"ui", "flow",
     "UIManager reads the settings record, the player's prefs and constants, and loads scenes "
     "through GameManager"},
    {"ui", "audio_env", "every button plays the tap sound through SoundsManager"},
    {"audio_env", "flow", "SoundsManager keeps the settings record and reads the player's sound prefs"},
    {"flow", "ads", "the level run shows the banner advert through AdsCaller"},
    {"ui", "ads", "the result popups and the main menu show and hide adverts and start rewarded videos"},
    {"ads", "flow", "rewarded videos pay into the settings record, by the game mode and the video's purpose"},
    {"ads", "ui", "rewarded videos open the no-video popup and the level list, and pay the double reward"},
    {"ui", "camera", "the HUD's camera button switches the gameplay camera's view"},
    {"machinery", "flow",
     "finished tasks count through the level context; triggers check the collider tags; a blast fails the "
     "level through GamePlayManag"},
    {"machinery", "audio_env", "a finished task plays its sound through SoundsManager"},
    {"machinery", "camera",
     "the arm panel's fourth handle zooms the gameplay camera in and out; the trailer hitch widens its "
     "MinDistance; a blast shakes it"},
    {"camera", "flow", "the gameplay camera follows the spawned vehicle of the level context"},
    {"flow", "machinery",
     "the checkpoint reset takes the trailer off and hitches it again through TrailerSystem; the hand-over "
     "to the vehicle's view starts its engine through JeepSoundSystem"},
    {"openworld", "flow",
     "missions pay into the player's prefs, place the spawned vehicle and wait for play to begin"},
    {"openworld", "ui", "missions show their buttons, panels and clock through UIManager"},
    {"openworld", "machinery",
     "a mission hitches its trailer and points the guide arrow through TrailerSystem"},
    {"openworld", "camera",
     "the route preview hands the main camera from the gameplay rig to a tween and back"},
    {"openworld", "audio_env", "a picked-up coin plays the coin sound through SoundsManager"},
    {"ui", "openworld", "the preview button plays the route preview of the open-world manager's active pad"},
    {"camera", "audio_env", "the swipe camera inputs play the swipe sound through SoundsManager"},
};

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string topOf(const std::string& folder) { return folder.substr(0, folder.find('/')); }

bool gameReaches(const std::string& from, const std::string& to) {
    for (const Reach& r : kGameReach)
        if (from == r.from && to == r.to) return true;
    return false;
}

// What is wrong with `file` (a path from the repository root) including `inc` (also from the root);
// empty when it may.
std::string violation(const std::string& file, const std::string& inc) {
    const std::string from = folderOf(file), to = folderOf(inc);
    if (from == to) return "";
    const std::string fromTop = topOf(from), toTop = topOf(to);
    const bool toGame = kGameFolders.count(toTop) > 0;
    if (toTop == "app" || toTop == "tests")
        return file + " includes " + inc + ": nothing includes " + toTop + "/";
    if (fromTop == "engine") {
        if (toGame) return file + " includes the game header " + inc;
        auto it = kEngineReach.find(from);
        if (it == kEngineReach.end()) return file + ": " + from + " is missing from the engine table";
        if (!it->second.count(to)) return file + " includes " + inc + ": " + from + " may not include " + to;
        return "";
    }
    if (kGameFolders.count(fromTop) && toGame && !gameReaches(fromTop, toTop))
        return file + " includes " + inc + ": " + fromTop + " may not reach " + toTop;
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

TEST(Layering, TheRulesRefuseWhatTheLayoutForbids) {
    struct Case {
        const char* file;
        const char* inc;
        bool allowed;
    } cases[] = {
        {"engine/core/runtime.cpp", "engine/core/log.hpp", true},
        {"engine/core/runtime.cpp", "engine/render/mesh.hpp", false},
        {"engine/physics/collider.cpp", "engine/core/log.hpp", true},
        {"engine/physics/collider.cpp", "engine/audio/audio.hpp", false},
        {"engine/ui/widgets.cpp", "ui/ui_manager.hpp", false},
        {"engine/render/mesh.cpp", "state/data_base.hpp", false},
        {"engine/newfolder/a.cpp", "engine/core/log.hpp", false},
        {"flow/game_manager.cpp", "ui/ui_manager.hpp", true},
        {"flow/game_manager.cpp", "engine/physics/rigid_body.hpp", true},
        {"audio_env/sounds_manager.hpp", "ui/ui_manager.hpp", false},
        {"machinery/excavator.cpp", "ads/ad_manager.hpp", false},
        {"ui/ui_manager.cpp", "app/boot.hpp", false},
        {"app/boot.cpp", "ui/ui_manager.hpp", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(violation(c.file, c.inc).empty(), c.allowed) << c.file << " -> " << c.inc;
}

TEST(Layering, NoSourceIncludesAcrossTheLayers) {
    const fs::path root = GW_SOURCE_DIR;
    std::vector<std::string> found;
    int files = 0;
    for (const char* top : {"engine", "app", "flow", "machinery", "ui", "camera", "audio_env", "ads"}) {
        if (!fs::exists(root / top)) continue;
        for (auto& e : fs::recursive_directory_iterator(root / top)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
            ++files;
            const std::string file = fs::relative(e.path(), root).generic_string();
            for (const std::string& inc : includesOf(e.path())) {
                // Includes are written from the repository root; anything else is a library's own header.
                if (!fs::exists(root / inc)) continue;
                if (std::string why = violation(file, inc); !why.empty()) found.push_back(why);
            }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace

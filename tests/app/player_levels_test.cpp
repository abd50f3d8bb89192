// A level of the player's own is input from outside the game: every hostile file below is refused with
// its "file: /pointer: reason" line, and the game's example level is taken as it is written.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/player_level_check.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "flow/player_levels.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;
using testing_support::TestWorld;

// A small sound level: one gate in the yard, driven with the forklift.
json soundLevel() {
    // In a braced list, nlohmann/json makes an object when every element is a pair starting with a
    // string, and an array otherwise. The order of the lists matters to the cases below: child 0
    // is the gate's Task and child 1 the Cone; in the Task, component 0 is the BoxCollider and
    // component 1 the TaskCompleteTrigger.
    return {{"name", "One gate"},
            {"level",
             {{"EnvPrefabs", {"environments/yard"}},
              {"GamePlayInstruction", {"Through the gate."}},
              {"VehicalPrefabs", {"vehicles/forklift"}},
              {"TaskAmount", 1},
              {"levelTime", 30}}},
            {"objects",
             {{"name", "Gate"},
              {"children",
               {{{"name", "Task"},
                 {"transform", {{"position", {0, 1.5, 20}}}},
                 {"components",
                  {{{"type", "BoxCollider"}, {"size", {4, 3, 1}}, {"isTrigger", true}},
                   {{"type", "TaskCompleteTrigger"}}}}},
                {{"name", "Cone"}, {"template", "site/cone"}}}}}}};
}

// `depth` objects, each the only child of the one before.
json nested(int depth) {
    // Starts from the leaf and wraps it from the inside out, so the result holds depth + 1
    // objects: nested(2) is N, N, Leaf.
    json n = {{"name", "Leaf"}};
    for (int i = 0; i < depth; ++i) n = {{"name", "N"}, {"children", {n}}};
    return n;
}

// The JSON pointer to the object `depth` steps below the root of nested(): deepPointer(2) is
// "/objects/children/0/children/0".
std::string deepPointer(int depth) {
    std::string p = "/objects";
    for (int i = 0; i < depth; ++i) p += "/children/0";
    return p;
}

// Returns a reference into `level`, so a change made through it edits the caller's copy; it holds
// only while that level lives and its arrays are not resized.
json& gateComponents(json& level) { return level["objects"]["children"][0]["components"]; }

// Each case builds its own level when called, so one case's damage cannot reach the next.
struct Hostile {
    const char* what;
    std::function<json()> level;  // the file's contents
    std::string line;             // the start of the line it is refused with, after "levels/hostile.json: "
};

const std::vector<Hostile>& hostiles() {
    // Built once, on the first call, so the returned reference stays good for the rest of the run.
    static const std::vector<Hostile> all = {
        // Paths that reach outside the game's templates, or into templates a level may not name.
        {"a path up and out",
         [] {
             // The path begins with the allowed folder, so a check of the prefix alone would let
             // it through; the ".." steps have to be refused as well.
             auto l = soundLevel();
             l["level"]["EnvPrefabs"][0] = "environments/../../../etc/passwd";
             return l;
         },
         "/level/EnvPrefabs/0: 'environments/../../../etc/passwd' is not a path inside the game's templates"},
        {"an absolute path",
         [] {
             // Joining an absolute path to a folder with std::filesystem's / operator drops the
             // folder, so this would not stay under the templates.
             auto l = soundLevel();
             l["level"]["VehicalPrefabs"][0] = "/etc/passwd";
             return l;
         },
         "/level/VehicalPrefabs/0: '/etc/passwd' is not a path inside the game's templates"},
        {"a backslash path",
         [] {
             // Where only '/' separates folders, this has no ".." step to find, so the backslash
             // itself must be enough for a refusal.
             auto l = soundLevel();
             l["level"]["EnvPrefabs"][0] = "environments\\..\\yard";
             return l;
         },
         "/level/EnvPrefabs/0: 'environments\\..\\yard' is not a path inside the game's templates"},
        {"a game level as the environment",
         [] {
             // A well-formed path in the wrong folder. Each place that names a template has its
             // own list of folders: environments/ here, site/ and work/ for the template of a
             // nested object.
             auto l = soundLevel();
             l["level"]["EnvPrefabs"][0] = "levels/open_world";
             return l;
         },
         "/level/EnvPrefabs/0: 'levels/open_world' is not one of the templates allowed here (environments/)"},
        {"a nested template from the game's UI",
         [] {
             auto l = soundLevel();
             l["objects"]["children"][1]["template"] = "ui/store";
             return l;
         },
         "/objects/children/1/template: 'ui/store' is not one of the templates allowed here (site/, work/)"},
        {"a machine that is not there",
         [] {
             // The folder is an allowed one, so this gets past the path rules and is refused only
             // because the template does not exist.
             auto l = soundLevel();
             l["level"]["VehicalPrefabs"][0] = "vehicles/rocket";
             return l;
         },
         "/level/VehicalPrefabs/0: no template 'vehicles/rocket'"},
        {"its own objects as a game template",
         [] {
             // This key is filled in for an accepted level, as the example level's test shows, so
             // a file may not supply it.
             auto l = soundLevel();
             l["level"]["LevelPrefabPath"] = {"levels/level00"};
             return l;
         },
         "/level/LevelPrefabPath: a level's objects are its own \"objects\", not a template"},
        // Components and operations that touch the economy, the menus or the saves.
        {"a coin pickup",
         [] {
             // The gate has two components already, so the added one is number 2 in the pointer.
             auto l = soundLevel();
             gateComponents(l).push_back({{"type", "CoinController"}});
             return l;
         },
         "/objects/children/0/components/2/type: 'CoinController' is not a component a level of the player's "
         "own may use"},
        {"the game's coin template",
         [] {
             // The level's own text never names the forbidden component; it arrives with the
             // template. The refusal therefore names the object by its path, Gate/Cone, and points
             // only at /objects.
             auto l = soundLevel();
             l["objects"]["children"][1]["template"] = "site/coin";
             return l;
         },
         "/objects: 'Gate/Cone' has a 'CoinController', not a component a level of the player's own may use"},
        {"the mode screen",
         [] {
             auto l = soundLevel();
             gateComponents(l).push_back({{"type", "ModeSelection"}});
             return l;
         },
         "/objects/children/0/components/2/type: 'ModeSelection' is not a component a level of the player's "
         "own may use"},
        {"the level reward",
         [] {
             auto l = soundLevel();
             gateComponents(l).push_back({{"type", "levelcompleteReward"}});
             return l;
         },
         "/objects/children/0/components/2/type: 'levelcompleteReward' is not a component a level of the "
         "player's own may use"},
        {"a call that unlocks a mode",
         [] {
             // The BoxCollider is an allowed component, but what its event calls is checked too.
             // The pointer leads to the call inside the first entry of onEnter.
             auto l = soundLevel();
             gateComponents(l)[0]["onEnter"] = {{{"target", {{"ref", "."}}},
                                                 {"component", "ModeSelection"},
                                                 {"call", "UnlockMode"},
                                                 {"arg", "OpenWorld"}}};
             return l;
         },
         "/objects/children/0/components/0/onEnter/0/call: 'ModeSelection.UnlockMode' is not an operation a "
         "level of the player's own may call"},
        {"a call that buys a machine",
         [] {
             // The same rule on another component's event list: component 1 is the
             // TaskCompleteTrigger.
             auto l = soundLevel();
             gateComponents(l)[1]["OnDone"] = {
                 {{"target", {{"ref", "."}}}, {"component", "VehicalSelection"}, {"call", "BuyCar"}}};
             return l;
         },
         "/objects/children/0/components/1/OnDone/0/call: 'VehicalSelection.BuyCar' is not an operation a "
         "level of the player's own may call"},
        {"a key that pays",
         [] {
             // An unknown key is refused rather than skipped over.
             auto l = soundLevel();
             l["reward"] = 5000;
             return l;
         },
         "/reward: not a key of a level of the player's own"},
        // Numbers, sizes, counts and nesting past their bounds.
        {"no task",
         [] {
             // One below the smallest count allowed.
             auto l = soundLevel();
             l["level"]["TaskAmount"] = 0;
             return l;
         },
         "/level/TaskAmount: a whole number from 1 to 10000"},
        {"a huge task count",
         [] {
             // More than a 32-bit int can hold: cut down to one it would typically become
             // -294967296, so the range has to be checked on the wide value.
             auto l = soundLevel();
             l["level"]["TaskAmount"] = 4000000000LL;
             return l;
         },
         "/level/TaskAmount: a whole number from 1 to 10000"},
        {"a negative time",
         [] {
             auto l = soundLevel();
             l["level"]["levelTime"] = -5;
             return l;
         },
         "/level/levelTime: a number from 1 to 86400"},
        {"a time as text",
         [] {
             // As a number 60 would be in range; text is refused, not converted.
             auto l = soundLevel();
             l["level"]["levelTime"] = "60";
             return l;
         },
         "/level/levelTime: a number from 1 to 86400"},
        {"five environments",
         [] {
             // The parentheses make five copies of one valid path, so only the length of the list
             // is wrong.
             auto l = soundLevel();
             l["level"]["EnvPrefabs"] = std::vector<std::string>(5, "environments/yard");
             return l;
         },
         "/level/EnvPrefabs: a list of 1 to 4 strings"},
        {"two machines",
         [] {
             // Two plain strings make an array here, not a key with its value, because neither is
             // itself a pair. Both go over the limit of one machine; an empty list would be within
             // it.
             auto l = soundLevel();
             l["level"]["VehicalPrefabs"] = {"vehicles/forklift", "vehicles/loader"};
             return l;
         },
         "/level/VehicalPrefabs: a list of 0 to 1 strings"},
        {"a long instruction",
         [] {
             // One byte past the limit of 400, and the pointer names the entry rather than the
             // list.
             auto l = soundLevel();
             l["level"]["GamePlayInstruction"][0] = std::string(401, 'x');
             return l;
         },
         "/level/GamePlayInstruction/0: a string of at most 400 bytes"},
        {"a long name",
         [] {
             auto l = soundLevel();
             l["name"] = std::string(41, 'x');
             return l;
         },
         "/name: a name of 1 to 40 bytes"},
        {"a name with a control character",
         [] {
             // Eight bytes long, so the length is fine and only the newline is at fault.
             auto l = soundLevel();
             l["name"] = "one\ngate";
             return l;
         },
         "/name: a name holds no control characters"},
        {"a field past its range",
         [] {
             // The expected line stops at the pointer, so this case fixes where the refusal points
             // but not how its reason is worded.
             auto l = soundLevel();
             gateComponents(l)[0]["size"] = {4, 3, 1e7};
             return l;
         },
         "/objects/children/0/components/0/size"},
        {"a position past its range",
         [] {
             auto l = soundLevel();
             l["objects"]["children"][0]["transform"]["position"] = {0, 0, 1e9};
             return l;
         },
         "/objects/children/0/transform/position"},
        {"objects nested too deep",
         [] {
             // The leaf is 30 steps down, yet the line names step 25, the first one past the
             // limit, not the deepest object.
             auto l = soundLevel();
             l["objects"] = nested(30);
             return l;
         },
         deepPointer(25) + ": nested deeper than 24 objects"},
        {"too many objects",
         [] {
             // The root object counts too: with it, children 0 to 1998 make 2000 objects, so child
             // 1999 is the first one too many.
             auto l = soundLevel();
             l["objects"]["children"] = std::vector<json>(2001, {{"name", "X"}});
             return l;
         },
         "/objects/children/1999: more than 2000 objects"},
    };
    return all;
}

// Levels are written to a temporary folder of the fixture's own, not to the world's data folder;
// the one test that saves finishes uses the latter instead.
struct PlayerLevelCheck : ::testing::Test {
    TestWorld w;
    TempDir data;
    std::string dir() const { return data.path() + "/levels"; }
    // Writing the same file name again replaces the earlier text, so a test can check many levels
    // under one name.
    PlayerLevel check(const std::string& file, const std::string& text) {
        data.write("levels/" + file, text);
        return app::checkPlayerLevel(w.rt(), dir(), file);
    }
};

TEST_F(PlayerLevelCheck, EveryHostileLevelIsRefusedWithItsFilePointerAndReason) {
    for (const Hostile& h : hostiles()) {
        PlayerLevel l = check("hostile.json", h.level().dump());
        EXPECT_FALSE(l.playable()) << h.what;
        // rfind with position 0 can match only at the very start, so this asks whether the error
        // begins with the expected line.
        EXPECT_EQ(l.error.rfind("levels/hostile.json: " + h.line, 0), 0u) << h.what << "\n  got: " << l.error;
        EXPECT_TRUE(l.objectsPath.empty()) << h.what;
        // A refused level leaves nothing behind that could be spawned.
        engine::AssetError err;
        // Every case uses the same file name, so a template left by any earlier case would show up
        // here too. The sound level is checked after the loop for the same reason.
        EXPECT_FALSE(w.rt().assets().json("templates/player_levels/hostile.json", err)) << h.what;
    }
    // The sound level they all start from passes, so each refusal is the hostile part's.
    PlayerLevel sound = check("hostile.json", soundLevel().dump());
    EXPECT_TRUE(sound.playable()) << sound.error;
}

TEST_F(PlayerLevelCheck, FilesThatAreNotPlainLevelFilesAreRefused) {
    TempDir outside;
    // The link's target holds a sound level, so the refusal can only come from where the link
    // leads, not from what it contains.
    const std::string secret = outside.write("secret.json", soundLevel().dump());
    fs::create_directories(dir());
    fs::create_symlink(secret, dir() + "/link_out.json");
    // A link that stays inside the folder is a level like any other.
    data.write("levels/inside.json", soundLevel().dump());
    fs::create_symlink(dir() + "/inside.json", dir() + "/link_in.json");
    // The name passes for a level file, which leaves the kind of entry as the reason for refusal.
    fs::create_directories(dir() + "/folder.json");
    struct Case {
        std::string file, text, line;
    };
    // An empty text means the entry has already been set up on disk. The oversized file is nothing
    // but spaces, 262145 bytes of them, so the size must be judged before the parser can complain.
    // 1e400 is beyond the largest double, about 1.8e308, and must still be refused with a pointer
    // to its key.
    const std::vector<Case> cases = {
        {"link_out.json", "", "levels/link_out.json: /: a link that leads outside the levels folder"},
        {"folder.json", "", "levels/folder.json: /: not a regular file"},
        {"big.json", std::string(app::kMaxPlayerLevelBytes + 1, ' '),
         "levels/big.json: /: larger than 262144 bytes"},
        {"not json.json", soundLevel().dump(),
         "levels/not json.json: /: a level's file name is 1 to 40 letters"},
        {"broken.json", "{\"name\": ", "levels/broken.json: "},
        {"too_far.json", R"({"name": "x", "level": {"TaskAmount": 1e400}})",
         "levels/too_far.json: /level/TaskAmount: "},
        {"list.json", "[1, 2]", "levels/list.json: /: a level is a JSON object"},
    };
    for (const Case& c : cases) {
        // Writing to the prepared entries would follow the link and overwrite its target, or fail
        // on the folder.
        if (!c.text.empty()) data.write("levels/" + c.file, c.text);
        PlayerLevel l = app::checkPlayerLevel(w.rt(), dir(), c.file);
        EXPECT_EQ(l.error.rfind(c.line, 0), 0u) << c.file << "\n  got: " << l.error;
    }
    // Being a link is not itself a ground for refusal; only its destination is.
    EXPECT_TRUE(app::checkPlayerLevel(w.rt(), dir(), "link_in.json").playable());
}

// A template path that looks plain but is a link in the templates folder is resolved: one that lands
// outside the templates is refused, whether the link is the file or a folder on the way.
TEST(PlayerLevelTemplates, ALinkOutOfTheTemplatesIsRefusedWhereverItIs) {
    // Builds a small assets folder of its own, so that links can be planted among the templates
    // without touching the real assets.
    TempDir assets, outside, data;
    const fs::path real = fs::path(testing_support::realAssets()) / "templates";
    fs::create_directories(assets.path() + "/templates/environments");
    fs::create_directories(assets.path() + "/templates/vehicles");
    fs::create_directories(assets.path() + "/templates/site");
    // These are copied rather than linked: a link to the real assets would itself lead out of this
    // folder's templates and be refused.
    fs::copy_file(real / "environments/yard.json", assets.path() + "/templates/environments/yard.json");
    fs::copy_file(real / "vehicles/forklift.json", assets.path() + "/templates/vehicles/forklift.json");
    fs::copy_file(real / "site/cone.json", assets.path() + "/templates/site/cone.json");
    // The materials folder can be a link, since the rule under test is about templates; the two
    // playable cases below pass with it in place.
    fs::create_directory_symlink(fs::path(testing_support::realAssets()) / "materials",
                                 assets.path() + "/materials");
    const std::string secret = outside.write("env/secret.json", R"({"name": "Secret"})");
    fs::create_symlink(secret, assets.path() + "/templates/environments/linked_file.json");
    // Here the link is a folder on the way and the last step, secret.json, is an ordinary file, so
    // looking at the file alone would miss it.
    fs::create_symlink(outside.path() + "/env", assets.path() + "/templates/environments/linked_folder");
    // A link that stays inside the templates is followed like any path.
    fs::create_symlink(assets.path() + "/templates/environments/yard.json",
                       assets.path() + "/templates/environments/yard_again.json");
    TestWorld w(assets.path());
    struct Case {
        const char* env;
        bool playable;
    } cases[] = {{"environments/linked_file", false},
                 {"environments/linked_folder/secret", false},
                 {"environments/yard_again", true},
                 {"environments/yard", true}};
    for (const Case& c : cases) {
        json level = soundLevel();
        level["level"]["EnvPrefabs"][0] = c.env;
        data.write("levels/l.json", level.dump());
        PlayerLevel l = app::checkPlayerLevel(w.rt(), data.path() + "/levels", "l.json");
        EXPECT_EQ(l.playable(), c.playable) << c.env << ": " << l.error;
        if (!c.playable) {
            // The whole line is compared, not just its start. It quotes the path as the level
            // wrote it, not the place the link resolves to.
            EXPECT_EQ(l.error, std::string("levels/l.json: /level/EnvPrefabs/0: '") + c.env +
                                   "' leads outside the game's templates");
        }
    }
}

// Checks the allow-lists themselves rather than a level. A component added to them by mistake
// would open the way for every player's level at once.
TEST_F(PlayerLevelCheck, EveryAllowedTypeAndOperationIsTheGamesAndNoneTouchesTheEconomy) {
    // A component that is renamed or dropped from the registry must be changed in the allow-list
    // as well, or its old name fails here.
    for (const std::string& t : app::playerLevelComponents())
        EXPECT_NE(w.registry().find(t), nullptr) << t << " is not a registered component";
    for (const char* never : {"CoinController", "ModeSelection", "levelcompleteReward",
                              "RewardedAdsController", "LevelSelectionMenu", "UIManager", "VehicalSelection",
                              "GamePlayManag", "LevelManager", "OpenWorldManager", "MissionController"})
        EXPECT_FALSE(app::playerLevelComponents().contains(never)) << never;
    // An operation is a pair of component and call. Its component must be one a level may carry,
    // with SceneObject as the one exception, since calls may also go to the object itself.
    for (const auto& [component, op] : app::playerLevelOperations())
        EXPECT_TRUE(app::playerLevelComponents().contains(component) || component == "SceneObject")
            << component;
}

// Reads the example straight from the docs folder, so a change to the checker or to the example
// that sets them at odds fails here.
TEST_F(PlayerLevelCheck, TheExampleLevelIsTakenAsWrittenAndItsObjectsCanBeSpawned) {
    std::ifstream in(std::string(GW_SOURCE_DIR) + "/docs/levels/yard_gates.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PlayerLevel l = check("yard_gates.json", text);
    ASSERT_TRUE(l.playable()) << l.error;
    EXPECT_EQ(l.name, "Yard gates");
    EXPECT_EQ(l.level.TaskAmount, 3);
    // The example's TaskAmount is 3, and the accepted record carries the same number in TotalTask.
    EXPECT_EQ(l.level.TotalTask, 3);
    EXPECT_FLOAT_EQ(l.level.levelTime, 35);
    ASSERT_EQ(l.level.EnvPrefabs.size(), 1u);
    EXPECT_EQ(l.level.EnvPrefabs[0].path, "environments/yard");
    ASSERT_EQ(l.level.LevelPrefabPath.size(), 1u);
    EXPECT_EQ(l.level.LevelPrefabPath[0].path, "player_levels/yard_gates");
    // A value below zero stands for no best time, so zero stays free for a finish with nothing
    // left on the clock.
    EXPECT_LT(l.bestTimeLeft, 0);
    // objectsPath is what the runtime spawns from. Finding a cone inside the third gate shows that
    // the nested objects came through as well.
    engine::SceneObject* objects = w.rt().instantiate(l.objectsPath);
    ASSERT_NE(objects, nullptr);
    EXPECT_NE(objects->findChild("Gate3/LeftCone"), nullptr);
}

// The folder as the game reads it at start: in name order, a refused level listed with its line and
// logged, a best time read back, and a hostile best-time file read as none.
TEST_F(PlayerLevelCheck, TheFolderIsListedInNameOrderWithRefusalsAndBestTimes) {
    // The files are written in the order b, c, a, so a list in order of creation would fail the
    // checks on order below.
    data.write("levels/b_sound.json", soundLevel().dump());
    data.write("levels/b_sound.best", R"({"level": "b_sound.json", "bestTimeLeft": 12.5})");
    data.write("levels/c_sound.json", soundLevel().dump());
    // A legal JSON number but far out of range: the time is dropped while the level itself stays
    // in the list.
    data.write("levels/c_sound.best", R"({"bestTimeLeft": 1e300})");
    // Refused for the coin its template brings in. It must still take its place in the list, first
    // by name, so the player can see why.
    data.write("levels/a_coin.json", R"({"name": "coins", "level": {"EnvPrefabs": ["environments/yard"],
        "TaskAmount": 1, "levelTime": 9}, "objects": {"name": "C", "template": "site/coin"}})");
    data.write("levels/notes.txt", "not a level");
    // Takes the data folder and finds levels/ inside it, unlike checkPlayerLevel, which is given
    // the levels folder itself.
    app::loadPlayerLevels(w.rt(), data.path());
    const auto& list = PlayerLevels::list();
    // Six files were written but only the three .json ones are levels; the count is asserted
    // because the lines below index the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].file, "a_coin.json");
    EXPECT_FALSE(list[0].playable());
    EXPECT_EQ(list[1].file, "b_sound.json");
    EXPECT_FLOAT_EQ(list[1].bestTimeLeft, 12.5f);
    EXPECT_LT(list[2].bestTimeLeft, 0);
    EXPECT_TRUE(w.logs().contains(list[0].error)) << list[0].error;
    // Broken, mistyped and out-of-range contents all read as no best time, without an exception
    // reaching the caller. 86401 is one past the top of the range a level's time may have.
    for (const char* text :
         {"", "{", "[]", R"({"bestTimeLeft": -1})", R"({"bestTimeLeft": "9"})", R"({"bestTimeLeft": 86401})"})
        EXPECT_LT(PlayerLevels::parseBest(text), 0) << text;
}

// A finish keeps its time only when it beats the one kept, in the file beside the level, through the
// data folder's writer.
TEST_F(PlayerLevelCheck, OnlyABetterFinishIsSavedBesideTheLevel) {
    w.attachGame();
    // recordFinish is given no folder, only the runtime, so the level has to lie in the world's
    // own data folder for the save to land beside it.
    const std::string levels = w.dataDir() + "/levels";
    fs::create_directories(levels);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the folder is loaded.
    std::ofstream(levels + "/gate.json") << soundLevel().dump();
    app::loadPlayerLevels(w.rt(), w.dataDir());
    ASSERT_EQ(PlayerLevels::list().size(), 1u);
    // Loading the list chooses nothing, and without a choice there is no level to credit: the
    // finish is turned down.
    EXPECT_FALSE(PlayerLevels::recordFinish(w.rt(), 10)) << "nothing is chosen";
    PlayerLevels::choose(0);
    // Waits for saves to finish before reading, as the file could otherwise still hold the earlier
    // time. A missing file gives empty text, which parseBest reads as below zero.
    auto kept = [&] {
        w.finishSaves();
        std::ifstream in(levels + "/gate.best");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return PlayerLevels::parseBest(text);
    };
    // With no time kept yet, the first finish counts as better.
    EXPECT_TRUE(PlayerLevels::recordFinish(w.rt(), 10));
    EXPECT_FLOAT_EQ(kept(), 10);
    // The number is time left, so more is better: 7 does not beat 10, and the file must keep the
    // 10.
    EXPECT_FALSE(PlayerLevels::recordFinish(w.rt(), 7));
    EXPECT_FLOAT_EQ(kept(), 10);
    // 15 beats the 10 still kept, so a refused finish in between does not stop a later, better one
    // from replacing the file.
    EXPECT_TRUE(PlayerLevels::recordFinish(w.rt(), 15));
    EXPECT_FLOAT_EQ(kept(), 15);
}

}  // namespace

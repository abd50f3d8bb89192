// Every component type the game registers is there for content to use: some scene or template carries
// it, or it is named below with the reason it cannot be placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/boot.hpp"
#include "app/game_setup.hpp"
#include "engine/core/registry.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;

// Types no content can carry, and why.
const std::map<std::string, std::string> kCodeOnly = {
    {"ShatterPiece", "the break adds it to each of its pieces when it happens"},
    {"swipeDetectionForCamera", "it has no behaviour at all"},
    {"TargetOverUi", "it works out a screen point every frame and drops it: nothing to see or hear"},
    {"AutoLoad", "a marker with no behaviour that nothing reads"},
    {"SwipeController",
     "it files the swipe's direction in a static that nothing reads; a log line is all it does"},
    {"SwipeController1",
     "it files the swipe's direction in a static that nothing reads, and its actions are empty"},
    {"MissionSystemManager",
     "the open world's mission clock is OpenWorldManager's own; a second clock would write the same HUD "
     "timer "
     "and fail the mission a second time"},
    {"SpawnPlayer",
     "the level's machine is placed by LevelManager from the level record; this would put a second copy of a "
     "machine already in the scene beside it"},
    {"CameraRotationTrigger",
     "it switches the vehicle controller's wheel view, which no camera draws: the gameplay view is the "
     "camera "
     "rig's, and its cab view is on the HUD's camera button"},
    {"mobileCameraControl",
     "a one-finger orbit around the machine: in the garage the same drag already spins the machine "
     "(PanAndRotateJeep), and in a level the camera rig's swipes orbit it; either way one drag would turn "
     "the view twice"},
    {"SwipeCameraInputs",
     "it feeds an orbit camera from swipes and zoom buttons; the only orbit views the game has are the "
     "camera "
     "rig's (its own swipes and zoom) and the garage's spin, so it would double one of them"},
    {"CoinMove",
     "it destroys its own coin 3 s after its first frame, so it serves only a coin made afresh for each "
     "gain; "
     "the HUD's coin burst (CoinEffect) is shown afresh on every gain and plays that flight"},
};

// Walks the whole tree, so a type nested at any depth is found, and adds to `out`, which the
// caller shares between files. It does not check that the object is a component: a string under
// "type" in any object counts as a use.
void typesIn(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        // The string check comes first because get<std::string>() throws on any other kind of
        // value.
        if (auto t = j.find("type"); t != j.end() && t->is_string()) out.insert(t->get<std::string>());
        // The walk goes on into an object that already gave its type, since its values can hold
        // further typed objects.
        for (const auto& [k, v] : j.items()) typesIn(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) typesIn(v, out);
    }
}

// Fills two registries, one with the engine's types alone, and takes the names missing from it as
// the game's own types.
TEST(ComponentUse, EveryGameComponentTypeIsUsedByContentOrSaysWhyNot) {
    engine::Registry engineOnly, game;
    app::registerEngineComponents(engineOnly);
    app::registerAll(game);

    std::set<std::string> used;
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(testing_support::realAssets())) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // With exceptions turned off, a bad file comes back as a discarded value, so the assertion
        // below can name the file that failed.
        auto j = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << e.path();
        typesIn(j, used);
        ++files;
    }
    // If the walk found hardly any files, every type would be reported as unused. This stops the
    // test first with a single failure that shows the real cause.
    ASSERT_GT(files, 50u);

    size_t gameTypes = 0;
    for (const engine::TypeInfo* t : game.types()) {
        // Engine types are skipped whether or not content uses them.
        if (engineOnly.find(t->name)) continue;
        ++gameTypes;
        const bool inContent = used.count(t->name) > 0;
        const bool codeOnly = kCodeOnly.count(t->name) > 0;
        // The list is held to both ways: a type that gets placed in content must also leave
        // kCodeOnly, or this fails even though the check below passes.
        if (codeOnly) {
            EXPECT_FALSE(inContent) << t->name << " is used by content: it is not code-only";
        }
        EXPECT_TRUE(inContent || codeOnly)
            << t->name << " is registered, but no scene or template uses it and no reason is given";
    }
    // If registration came up short, the loop would have little to check and could pass; this
    // floor rules that out.
    EXPECT_GT(gameTypes, 100u);
    // Every name on the list is a game type that is still registered.
    for (const auto& [name, why] : kCodeOnly) EXPECT_NE(game.find(name), nullptr) << name;
}

}  // namespace

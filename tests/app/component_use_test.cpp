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
};

// Types with a place in the game that no scene or template gives them yet. The list only shrinks: a type
// on it that content comes to use fails the test until its entry goes.
const std::set<std::string> kNotPlacedYet = {
    "ActionCam",
    "AutoLoad",
    "CameraRotationTrigger",
    "CoinMove",
    "DestroyAdsLoadPannel",
    "IconSizewithcameraWorld",
    "LookAtCamera",
    "MeshDeformer",
    "MeshDeformerInput",
    "MissionSystemManager",
    "Parallax",
    "ParticleSize",
    "RegisterThis",
    "SmoothFollow",
    "SpawnPlayer",
    "SwipeCameraInputs",
    "SwipeController",
    "SwipeController1",

    "View",
    "drageffect",
    "mobileCameraControl",
    "playintro",
    "walleffectPlayerhit",
};

void typesIn(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto t = j.find("type"); t != j.end() && t->is_string()) out.insert(t->get<std::string>());
        for (const auto& [k, v] : j.items()) typesIn(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) typesIn(v, out);
    }
}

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
        auto j = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << e.path();
        typesIn(j, used);
        ++files;
    }
    ASSERT_GT(files, 50u);

    size_t gameTypes = 0;
    for (const engine::TypeInfo* t : game.types()) {
        if (engineOnly.find(t->name)) continue;
        ++gameTypes;
        const bool inContent = used.count(t->name) > 0;
        const bool codeOnly = kCodeOnly.count(t->name) > 0, waiting = kNotPlacedYet.count(t->name) > 0;
        if (codeOnly) {
            EXPECT_FALSE(inContent) << t->name << " is used by content: it is not code-only";
        }
        if (waiting) {
            EXPECT_FALSE(inContent) << t->name << " is placed now: take it off the waiting list";
        }
        EXPECT_TRUE(inContent || codeOnly || waiting)
            << t->name << " is registered, but no scene or template uses it and no reason is given";
    }
    EXPECT_GT(gameTypes, 100u);
    // Every name on the lists is a game type that is still registered.
    for (const auto& [name, why] : kCodeOnly) EXPECT_NE(game.find(name), nullptr) << name;
    for (const auto& name : kNotPlacedYet) EXPECT_NE(game.find(name), nullptr) << name;
}

}  // namespace

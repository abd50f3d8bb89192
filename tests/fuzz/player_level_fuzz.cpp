// Any text in a level file of the player's own is either taken as a playable level or refused with its
// line ("levels/input.json: /pointer: reason"), never a crash, and a refused level leaves nothing in the
// asset store to spawn. The levels are checked against the game's own templates (the repository's assets
// folder), read only; the level file lives in a scratch folder of the fuzzer's own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/boot.hpp"
#include "app/player_level_check.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/platform/files.hpp"
#include "tests/fuzz/fuzz_common.hpp"

namespace {

struct World {
    engine::Registry registry;
    std::string levels = engine::joinPath(fuzzing::scratch(), "levels");
    engine::Runtime* rt = nullptr;

    World() {
        app::registerAll(registry);
        std::filesystem::create_directories(levels);
        rt = new engine::Runtime(registry, GW_FUZZ_ASSETS);  // kept to the end, like the registry
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(fuzzing::putFile(w.levels + "/input.json", text));
    PlayerLevel l = app::checkPlayerLevel(*w.rt, w.levels, "input.json");
    engine::AssetError err;
    const bool held = w.rt->assets().json("templates/player_levels/input.json", err) != nullptr;
    if (l.playable()) {
        FUZZ_CHECK(held && l.objectsPath == "player_levels/input");
        FUZZ_CHECK(l.level.TaskAmount >= 1 && l.level.TaskAmount <= 10000);
        FUZZ_CHECK(l.level.levelTime >= 1 && l.level.levelTime <= 86400);
        FUZZ_CHECK(!l.level.EnvPrefabs.empty() && l.level.VehicalPrefabs.size() <= 1);
        w.rt->assets().forget("templates/player_levels/input.json");
    } else {
        FUZZ_CHECK(!held && l.objectsPath.empty());
        FUZZ_CHECK(l.error.starts_with("levels/input.json: /"));
    }
    return 0;
}

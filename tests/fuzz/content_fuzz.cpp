// Any text in a template or a scene file is either built or refused with the file, a JSON pointer and a
// reason, never a crash: the text goes through the loader and the registry's checks (unknown types and
// fields, wrong value types, ranges, references) with every game type registered, as check-assets loads
// content. The files live in a scratch assets folder of the fuzzer's own, never the game's data folder;
// nothing is rendered and nothing joins a world.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/boot.hpp"
#include "engine/core/json_text.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/platform/files.hpp"
#include "tests/fuzz/fuzz_common.hpp"

namespace {

// A template the inputs may include ("template": "fuzz/part") and amend, with a child to override by
// name and a reference inside it.
constexpr std::string_view kPart = R"({ "name": "Part", "tag": "walls",
  "components": [ { "type": "BoxCollider", "size": [2, 1, 1] } ],
  "children": [ { "name": "Trigger", "transform": { "position": [0, 1, 0] },
                  "components": [ { "type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true },
                                  { "type": "TriggerReporter", "onlyTag": "Player" } ] } ] })";

struct World {
    engine::Registry registry;
    std::string assets = engine::joinPath(fuzzing::scratch(), "assets");
    std::string templateFile = assets + "/" + engine::AssetStore::templateFile("fuzz/input");
    std::string sceneFile = assets + "/" + engine::AssetStore::sceneFile("input");
    engine::Runtime* rt = nullptr;

    World() {
        app::registerAll(registry);
        std::filesystem::create_directories(assets + "/templates/fuzz");
        std::filesystem::create_directories(assets + "/scenes");
        FUZZ_CHECK(fuzzing::putFile(assets + "/" + engine::AssetStore::templateFile("fuzz/part"), kPart));
        rt = new engine::Runtime(registry, assets);  // kept to the end, like the registry it points to
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

// A refusal names a file of the load, a pointer ("" or starting at a '/') and a reason.
void checkRefusal(const engine::SceneLoader& loader) {
    const engine::AssetError& e = loader.error();
    FUZZ_CHECK(loader.failed());
    FUZZ_CHECK(!e.reason.empty());
    FUZZ_CHECK(e.file.starts_with("templates/") || e.file.starts_with("scenes/"));
    FUZZ_CHECK(e.pointer.empty() || e.pointer.front() == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(fuzzing::putFile(w.templateFile, text));
    FUZZ_CHECK(fuzzing::putFile(w.sceneFile, text));
    w.rt->assets().clear();  // the files changed under the same names

    // Text that is not JSON is refused as the JSON reader refuses it, in whichever file it is.
    nlohmann::json doc;
    engine::JsonTextError syntax;
    const bool isJson = engine::parseJsonText(text, doc, syntax);

    {
        engine::Staging st;
        engine::SceneLoader loader(*w.rt, w.rt->assets());
        engine::SceneObject* root = loader.buildTemplate("fuzz/input", st);
        if (root) {
            FUZZ_CHECK(isJson && doc.is_object() && !loader.failed());
            FUZZ_CHECK(st.roots.size() == 1 && st.roots[0] == root);
            FUZZ_CHECK(!st.objects.empty() && st.objects.size() <= engine::SceneLoader::kMaxObjects);
        } else {
            checkRefusal(loader);
            if (!isJson) {
                FUZZ_CHECK(loader.error().file == "templates/fuzz/input.json");
                FUZZ_CHECK(loader.error().pointer == syntax.pointer &&
                           loader.error().reason == syntax.reason);
            }
        }
    }
    {
        engine::Staging st;
        engine::SceneLoader loader(*w.rt, w.rt->assets());
        const std::string file = engine::AssetStore::sceneFile("input");
        const bool ok = loader.beginScene(file, st) &&
                        loader.buildSceneRoots(st, 0, loader.sceneRootCount(st)) && loader.finishScene(st);
        if (ok) {
            FUZZ_CHECK(isJson && doc.is_array() && !loader.failed());
            FUZZ_CHECK(st.roots.size() == doc.size() &&
                       st.objects.size() <= engine::SceneLoader::kMaxObjects);
        } else {
            checkRefusal(loader);
            if (!isJson) {
                FUZZ_CHECK(loader.error().file == file);
                FUZZ_CHECK(loader.error().pointer == syntax.pointer &&
                           loader.error().reason == syntax.reason);
            }
        }
    }
    return 0;
}

// Validates every material, template and scene under an assets folder against the registry, the same way
// the game loads them (a material's texture must be a file there or one the build generates), then what the
// game checks at start (the materials content names exist, the level catalogue lists levels). Prints one
// line per broken file ("file: /json/pointer: reason") and exits 1 if any.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/boot.hpp"
#include "app/content_check.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/render/material.hpp"
#include "flow/level_manager.hpp"

namespace fs = std::filesystem;

namespace {
// A challenge level that asks for no tasks could never be finished, and its task bar would divide by
// zero. The open-world record is free roaming: its missions count their own work.
int checkLevelRecords(const engine::Staging& st, const std::string& file) {
    int bad = 0;
    for (const auto& obj : st.objects) {
        auto* lm = obj->getComponent<LevelManager>();
        if (!lm) continue;
        for (size_t i = 0; i < lm->ChallangeMode.size(); ++i)
            if (lm->ChallangeMode[i].TaskAmount <= 0) {
                std::printf(
                    "%s: %s: LevelManager ChallangeMode/%zu: TaskAmount is %d; a level needs at least "
                    "one task\n",
                    file.c_str(), obj->name().c_str(), i, lm->ChallangeMode[i].TaskAmount);
                ++bad;
            }
    }
    return bad;
}
}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : app::findAssets("");
    engine::Registry registry;
    app::registerAll(registry);
    engine::Runtime rt(registry, dir);
    int bad = 0, checked = 0;
    std::set<std::string> reported;
    auto print = [&](const std::string& line) {
        reported.insert(line);
        std::printf("%s\n", line.c_str());
        ++bad;
    };
    auto report = [&](const engine::AssetError& e) { print(e.str()); };
    if (!rt.loadBuildList()) report(*rt.lastError());

    std::vector<std::string> templates, scenes;
    std::error_code ec;
    if (fs::is_directory(dir + "/templates", ec))
        for (auto& e : fs::recursive_directory_iterator(dir + "/templates"))
            if (e.is_regular_file() && e.path().extension() == ".json")
                templates.push_back(
                    fs::relative(e.path(), dir + "/templates").replace_extension("").generic_string());
    for (auto& e : fs::directory_iterator(dir + "/scenes", ec))
        if (e.is_regular_file() && e.path().extension() == ".json" && e.path().stem() != "build")
            scenes.push_back(e.path().stem().string());
    std::vector<std::string> materials;
    if (fs::is_directory(dir + "/materials", ec))
        for (auto& e : fs::recursive_directory_iterator(dir + "/materials"))
            if (e.is_regular_file() && e.path().extension() == ".json")
                materials.push_back(
                    fs::relative(e.path(), dir + "/materials").replace_extension("").generic_string());
    std::sort(materials.begin(), materials.end());
    std::sort(templates.begin(), templates.end());
    std::sort(scenes.begin(), scenes.end());

    for (auto& m : materials) {
        std::string err;
        if (!engine::checkMaterial(rt, m, err)) print(err);
        ++checked;
    }
    for (auto& t : templates) {
        engine::Staging st;
        engine::SceneLoader loader(rt, rt.assets());
        if (!loader.buildTemplate(t, st))
            report(loader.error());
        else
            bad += checkLevelRecords(st, "templates/" + t + ".json");
        ++checked;
    }
    for (auto& s : scenes) {
        engine::Staging st;
        engine::SceneLoader loader(rt, rt.assets());
        std::string file = engine::AssetStore::sceneFile(s);
        bool ok = loader.beginScene(file, st) && loader.buildSceneRoots(st, 0, loader.sceneRootCount(st)) &&
                  loader.finishScene(st);
        if (!ok)
            report(loader.error());
        else
            bad += checkLevelRecords(st, file);
        ++checked;
    }
    // The start-up check stops at its first problem; one already printed is not printed again.
    if (std::optional<std::string> broken = app::checkReachableContent(rt);
        broken && !reported.count(*broken))
        print(*broken);
    std::printf("check-assets: %d files checked, %d broken\n", checked, bad);
    return bad ? 1 : 0;
}

#include "app/content_check.hpp"

#include <deque>
#include <set>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/render/material.hpp"

namespace app {

namespace {

using engine::AssetError;
using engine::Json;

// A level catalogue with no challenge level would start a level with nothing in it. Looks at the
// LevelManager components a file writes itself (not those of the templates it nests: each of those is
// checked as its own file).
std::optional<AssetError> emptyCatalogue(const Json& node, const std::string& file, const std::string& ptr) {
    if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            if (auto e = emptyCatalogue(node[i], file, ptr + "/" + std::to_string(i))) return e;
        return std::nullopt;
    }
    if (!node.is_object()) return std::nullopt;
    if (auto cs = node.find("components"); cs != node.end() && cs->is_array())
        for (size_t i = 0; i < cs->size(); ++i) {
            const Json& c = (*cs)[i];
            if (!c.is_object() || c.value("type", "") != "LevelManager") continue;
            const std::string at = ptr + "/components/" + std::to_string(i);
            auto list = c.find("ChallangeMode");
            if (list == c.end())
                return AssetError{file, at, "the level catalogue ChallangeMode lists no levels"};
            if (list->is_array() && list->empty())
                return AssetError{file, at + "/ChallangeMode", "the level catalogue lists no levels"};
        }
    if (auto ch = node.find("children"); ch != node.end())
        return emptyCatalogue(*ch, file, ptr + "/children");
    return std::nullopt;
}

class Walk {
  public:
    explicit Walk(engine::Runtime& rt) : rt_(rt) {}

    std::optional<std::string> run() {
        for (int i = 0; i < rt_.sceneCountInBuild(); ++i)
            if (!scene(rt_.buildScene(i)->name)) return broken_;
        while (!toBuild_.empty()) {
            std::string path = toBuild_.front();
            toBuild_.pop_front();
            if (!templateFile(path)) return broken_;
        }
        return std::nullopt;
    }

  private:
    bool scene(const std::string& name) {
        engine::Staging st;
        engine::SceneLoader loader(rt_, rt_.assets());
        const std::string file = engine::AssetStore::sceneFile(name);
        bool ok = loader.beginScene(file, st) && loader.buildSceneRoots(st, 0, loader.sceneRootCount(st)) &&
                  loader.finishScene(st);
        if (!ok) return fail(loader.error());
        return catalogue(file) && follow(loader);
    }

    bool templateFile(const std::string& path) {
        engine::Staging st;
        engine::SceneLoader loader(rt_, rt_.assets());
        if (!loader.buildTemplate(path, st)) return fail(loader.error());
        return catalogue(engine::AssetStore::templateFile(path)) && follow(loader);
    }

    // The file was built, so it is parsed and in the store already.
    bool catalogue(const std::string& file) {
        AssetError err;
        auto doc = rt_.assets().json(file, err);
        if (!doc) return fail(err);
        if (auto e = emptyCatalogue(*doc, file, "")) return fail(*e);
        return true;
    }

    // What the files just built name for later: templates join the queue, materials are checked now.
    bool follow(const engine::SceneLoader& loader) {
        for (const engine::NamedResource& n : loader.namedResources()) {
            if (n.kind == "template") {
                if (templates_.insert(n.path).second) toBuild_.push_back(n.path);
            } else if (n.kind == "material" && !material(n)) {
                return false;
            }
        }
        return true;
    }

    bool material(const engine::NamedResource& n) {
        // The glow is made in code, not read from a file.
        if (n.path == "builtin/glow" || !materials_.insert(n.path).second) return true;
        if (!rt_.assets().exists("materials/" + n.path + ".json"))
            return fail({n.file, n.pointer, "no material '" + n.path + "'"});
        std::string err;
        if (!engine::checkMaterial(rt_, n.path, err)) {
            broken_ = err;
            return false;
        }
        return true;
    }

    bool fail(const AssetError& e) {
        broken_ = e.str();
        return false;
    }

    engine::Runtime& rt_;
    std::set<std::string> templates_, materials_;
    std::deque<std::string> toBuild_;
    std::optional<std::string> broken_;
};

}  // namespace

std::optional<std::string> checkReachableContent(engine::Runtime& rt) { return Walk(rt).run(); }

}  // namespace app

#pragma once
// Builds object trees from content JSON: templates (with nested templates and overrides), scene files and
// the build list. Everything is validated against the registry while it is built; the first problem
// stops the build with the file, the JSON pointer and the reason. Built trees are "staged": their
// components exist but have had no lifecycle call until the runtime adopts them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset_error.hpp"
#include "engine/core/codec.hpp"

namespace engine {

class Runtime;
class SceneObject;
class Transform;
class SceneLoader;

// Parsed content files, cached by path relative to the assets folder.
class AssetStore {
  public:
    // Far larger than any content file (the largest is a quarter of a megabyte); larger ones (and
    // anything but a regular file) are refused unread. Parsed, a file this size takes at most some
    // 150 MB.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

    explicit AssetStore(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }
    std::string fullPath(std::string_view rel) const;
    bool exists(std::string_view rel) const;
    // The parsed file, or null with `err` filled in.
    std::shared_ptr<const Json> json(const std::string& rel, AssetError& err);
    static std::string templateFile(std::string_view resourcePath) {
        return "templates/" + std::string(resourcePath) + ".json";
    }
    static std::string sceneFile(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }
    void clear() { cache_.clear(); }
    // Holds `doc` as the parsed file `rel`, a file that is nowhere on disk (content read from elsewhere and
    // checked first, such as a level of the player's own); forget() drops it again.
    void put(const std::string& rel, std::shared_ptr<const Json> doc) { cache_[rel] = std::move(doc); }
    void forget(const std::string& rel) { cache_.erase(rel); }

  private:
    std::string dir_;
    std::unordered_map<std::string, std::shared_ptr<const Json>> cache_;
};

// Objects built but not yet in the world.
class Staging {
  public:
    Staging();
    ~Staging();
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> roots;
    // For scenes built over several frames.
    std::unique_ptr<SceneLoader> loader;
    std::shared_ptr<const Json> sceneJson;
    std::string sceneFile;
};

// A file that content names to be built later (see LoadContext::namesResource), and where it is named.
struct NamedResource {
    std::string kind;  // "template" or "material"
    std::string path;
    std::string file;     // the content file that names it
    std::string pointer;  // where in that file
};

class SceneLoader : public LoadContext {
  public:
    // Objects one load may build, its nested templates included (the largest scene has some 2,200):
    // small files that include each other many times over cannot multiply into millions.
    static constexpr size_t kMaxObjects = 20000;

    SceneLoader(Runtime& rt, AssetStore& assets);
    ~SceneLoader() override;

    // Builds a template by resource path into `st`; returns its root, or null (see error()).
    SceneObject* buildTemplate(std::string_view resourcePath, Staging& st);
    // Scene files: begin, build root nodes [from, to), then finish (resolves references).
    bool beginScene(const std::string& file, Staging& st);
    bool buildSceneRoots(Staging& st, size_t from, size_t to);
    bool finishScene(Staging& st);
    size_t sceneRootCount(const Staging& st) const;

    const AssetError& error() const { return error_; }
    bool failed() const { return failed_; }

    // LoadContext
    const Registry& registry() const override;
    bool fail(const std::string& pointer, std::string reason) override;
    void deferRef(const std::string& pointer, std::string path, Assign assign) override;
    bool templateExists(std::string_view resourcePath) const override;
    void namesResource(std::string_view kind, const std::string& path, const std::string& pointer) override;
    // Every template and material the files built so far name for later, in the order they were read.
    const std::vector<NamedResource>& namedResources() const { return named_; }

  private:
    struct PendingRef {
        std::string pointer;
        std::string path;
        Assign assign;
    };
    struct FileCtx {
        std::string file;
        SceneObject* root = nullptr;                 // templates
        std::vector<SceneObject*>* roots = nullptr;  // scenes
        std::vector<PendingRef> refs;
    };

    SceneObject* buildFile(const std::string& resourcePath, Staging& st, Transform* parent);
    SceneObject* buildNode(const Json& node, const std::string& ptr, FileCtx& fc, Staging& st,
                           Transform* parent);
    bool applyNode(SceneObject& obj, const Json& node, const std::string& ptr, FileCtx& fc, Staging& st,
                   bool isOverride);
    bool applyTransform(SceneObject& obj, const Json& t, const std::string& ptr);
    bool applyComponent(SceneObject& obj, const Json& c, const std::string& ptr, bool isOverride);
    bool resolve(FileCtx& fc);
    SceneObject* lookup(const FileCtx& fc, std::string_view path) const;

    Runtime& rt_;
    AssetStore& assets_;
    FileCtx* current_ = nullptr;
    std::vector<std::string> templateStack_;
    int depth_ = 0;       // objects nested in the one being built, across templates
    size_t objects_ = 0;  // objects built by this loader
    AssetError error_;
    bool failed_ = false;
    std::unique_ptr<FileCtx> sceneCtx_;
    std::vector<NamedResource> named_;
};

}  // namespace engine

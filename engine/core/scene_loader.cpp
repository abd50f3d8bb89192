/*
 * Parses content JSON and turns it into object trees held by a Staging. Three functions recurse:
 * buildFile opens a template with its own FileCtx, buildNode makes one object or hands a nested
 * template back to buildFile, and applyNode fills the object in and descends to its children.
 * References are only collected during this and are bound by resolve once the whole file is built,
 * because a target may stand later in the file. The first error is kept in error_, and failed_ is
 * not cleared again, so a loader that failed stays failed. A scene needs beginScene, then
 * buildSceneRoots over successive ranges, then finishScene.
 */
#include "engine/core/scene_loader.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/json_text.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- assets

static bool safeRelative(std::string_view rel) {
    if (rel.empty() || rel.front() == '/') return false;
    // Whole path parts are compared: "a/../b" is refused, while "a..b" passes because no part of
    // it equals "..".
    const fs::path p(rel);
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Far deeper than any real hierarchy; a limit keeps hostile content from exhausting the stack.
constexpr int kMaxNesting = 128;

namespace {
struct DepthGuard {
    int& depth;
    // Counts the level on entry and takes it back on every way out, early error returns included,
    // so depth_ always matches the real nesting.
    explicit DepthGuard(int& d) : depth(++d) {}
    ~DepthGuard() { --depth; }
};
}  // namespace

std::string AssetStore::fullPath(std::string_view rel) const { return dir_ + "/" + std::string(rel); }

// Looks at the disk and not at the cache, so a document held only through put() does not count.
// The error_code overload makes a file system error read as false instead of throwing.
bool AssetStore::exists(std::string_view rel) const {
    std::error_code ec;
    return safeRelative(rel) && fs::is_regular_file(fullPath(rel), ec);
}

std::shared_ptr<const Json> AssetStore::json(const std::string& rel, AssetError& err) {
    // A hit returns before the path and disk checks and leaves err as it was; this is how a
    // document given to put() is found without a file.
    if (auto it = cache_.find(rel); it != cache_.end()) return it->second;
    err = {rel, "", ""};
    if (!safeRelative(rel)) {
        err.reason = "invalid resource path";
        return nullptr;
    }
    std::error_code ec;
    const fs::path full = fullPath(rel);
    if (!fs::exists(full, ec)) {
        err.reason = "file not found";
        return nullptr;
    }
    if (!fs::is_regular_file(full, ec)) {
        err.reason = "not a regular file";
        return nullptr;
    }
    // On failure file_size returns the largest uintmax_t, so a file whose size cannot be read is
    // refused here too. A file of exactly 4,194,304 bytes still passes.
    if (fs::file_size(full, ec) > kMaxFileBytes) {
        err.reason = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return nullptr;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        err.reason = "cannot be read";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Json doc;
    JsonTextError bad;
    if (!parseJsonText(ss.str(), doc, bad)) {
        err.pointer = bad.pointer;
        err.reason = bad.reason;
        return nullptr;
    }
    // Only a successful parse is cached, so a failed file is tried again at the next call. Callers
    // share ownership, so clear() or forget() cannot free a document that a build is still
    // walking.
    auto j = std::make_shared<const Json>(std::move(doc));
    cache_[rel] = j;
    return j;
}

// Defined here because the header only declares SceneObject and SceneLoader, and destroying the
// unique_ptr members needs the complete types.
Staging::Staging() = default;
Staging::~Staging() = default;

// ---------------------------------------------------------------- loader

SceneLoader::SceneLoader(Runtime& rt, AssetStore& assets) : rt_(rt), assets_(assets) {}
SceneLoader::~SceneLoader() = default;

const Registry& SceneLoader::registry() const { return rt_.registry(); }

// Keeps the first error and ignores later ones, which are often only its consequences. The file
// comes from current_, so current_ must point to the context of the JSON being read. Returning
// false lets callers write "return fail(...)".
bool SceneLoader::fail(const std::string& pointer, std::string reason) {
    if (!failed_) {
        failed_ = true;
        error_ = {current_ ? current_->file : std::string(), pointer, std::move(reason)};
    }
    return false;
}

// Queues the reference on the file being read; resolve calls assign with the target later. With no
// current file the request is dropped.
void SceneLoader::deferRef(const std::string& pointer, std::string path, Assign assign) {
    if (current_) current_->refs.push_back({pointer, std::move(path), std::move(assign)});
}

bool SceneLoader::templateExists(std::string_view resourcePath) const {
    return assets_.exists(AssetStore::templateFile(resourcePath));
}

// Only records the name with the place it was read; nothing is checked or built here.
void SceneLoader::namesResource(std::string_view kind, const std::string& path, const std::string& pointer) {
    named_.push_back({std::string(kind), path, current_ ? current_->file : std::string(), pointer});
}

// In a template, paths start below its root: "./A/B" looks up "A/B", and "." or an empty path is
// the root itself. In a scene, "Canvas/Menu/Play" picks the first root named "Canvas" and looks up
// "Menu/Play" below it; later roots of the same name are not tried.
SceneObject* SceneLoader::lookup(const FileCtx& fc, std::string_view path) const {
    if (fc.root) {
        if (path == "." || path.empty()) return fc.root;
        if (path.starts_with("./")) path.remove_prefix(2);
        return fc.root->findChild(path);
    }
    if (!fc.roots) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* r : *fc.roots)
        if (r->name() == first)
            return slash == std::string_view::npos ? r : r->findChild(path.substr(slash + 1));
    return nullptr;
}

// Makes fc current while it binds, so that an error raised inside assign names the right file, and
// puts the previous context back on each return.
bool SceneLoader::resolve(FileCtx& fc) {
    FileCtx* saved = current_;
    current_ = &fc;
    for (auto& r : fc.refs) {
        SceneObject* target = lookup(fc, r.path);
        if (!target) {
            if (!failed_) {
                failed_ = true;
                error_ = {fc.file, r.pointer, "dangling reference '" + r.path + "'"};
            }
            current_ = saved;
            return false;
        }
        std::string why;
        if (!r.assign(*target, why)) {
            // An assign that has already called fail() has set a more exact error, which must not
            // be overwritten by why.
            if (!failed_) error_ = {fc.file, r.pointer, why};
            failed_ = true;
            current_ = saved;
            return false;
        }
    }
    fc.refs.clear();
    current_ = saved;
    return true;
}

// The root is listed in st.roots only on success. After a failure st still owns the objects built
// so far.
SceneObject* SceneLoader::buildTemplate(std::string_view resourcePath, Staging& st) {
    SceneObject* root = buildFile(std::string(resourcePath), st, nullptr);
    if (root) st.roots.push_back(root);
    return root;
}

SceneObject* SceneLoader::buildFile(const std::string& resourcePath, Staging& st, Transform* parent) {
    std::string file = AssetStore::templateFile(resourcePath);
    AssetError err;
    auto doc = assets_.json(file, err);
    if (!doc) {
        if (!failed_) {
            failed_ = true;
            error_ = err;
        }
        return nullptr;
    }
    // The path stays on the stack while its nodes are built, which lets buildNode see a cycle:
    // with "a" including "b", a node in "b" naming "a" finds it there.
    templateStack_.push_back(resourcePath);
    FileCtx fc;
    fc.file = file;
    FileCtx* saved = current_;
    current_ = &fc;
    SceneObject* root = buildNode(*doc, "", fc, st, parent);
    if (root) fc.root = root;
    // A nested template binds its own references here, before the including file's overrides are
    // applied, so its paths are matched against its own names and not against overridden ones.
    bool ok = root && resolve(fc);
    current_ = saved;
    templateStack_.pop_back();
    return ok ? root : nullptr;
}

SceneObject* SceneLoader::buildNode(const Json& node, const std::string& ptr, FileCtx& fc, Staging& st,
                                    Transform* parent) {
    // The level is counted before the test, so 128 levels pass and the 129th fails. A node naming
    // a template uses two: its own and that of the template's root.
    DepthGuard nested(depth_);
    if (depth_ > kMaxNesting) {
        fail(ptr, "objects nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return nullptr;
    }
    if (!node.is_object()) {
        fail(ptr, "expected an object");
        return nullptr;
    }
    SceneObject* obj = nullptr;
    if (auto it = node.find("template"); it != node.end()) {
        if (!it->is_string()) {
            fail(ptr + "/template", "expected a template path");
            return nullptr;
        }
        std::string path = it->get<std::string>();
        if (!templateExists(path)) {
            fail(ptr + "/template", "no template '" + path + "'");
            return nullptr;
        }
        for (auto& t : templateStack_)
            if (t == path) {
                fail(ptr + "/template", "template '" + path + "' includes itself");
                return nullptr;
            }
        obj = buildFile(path, st, parent);
        if (!obj) return nullptr;
        current_ = &fc;
        // The remaining keys of the node amend the finished template. Their pointers and
        // references belong to the including file, hence fc and not the template's context.
        if (!applyNode(*obj, node, ptr, fc, st, true)) return nullptr;
        return obj;
    }
    // Nodes that name a template do not reach this line; their object is counted when the
    // template's root is built. The 20,000th object passes and the next one fails.
    if (++objects_ > kMaxObjects) {
        fail(ptr, "more than " + std::to_string(kMaxObjects) + " objects in one load");
        return nullptr;
    }
    auto owned = rt_.newStagedObject("SceneObject");
    obj = owned.get();
    // Staging takes ownership before any key is applied, so an error further down leaves no object
    // without an owner.
    st.objects.push_back(std::move(owned));
    if (parent) obj->transform().setParent(parent, false);
    if (!applyNode(*obj, node, ptr, fc, st, false)) return nullptr;
    return obj;
}

// What a transform holds: positions within 100 km of the parent, rotations within ten turns either way
// (in degrees), scales up to 10,000 either way (a negative one mirrors).
constexpr FieldLimits kPositionLimits{-1e5, 1e5};
constexpr FieldLimits kRotationLimits{-3600, 3600};
constexpr FieldLimits kScaleLimits{-1e4, 1e4};

// Sets only the keys present, so an override with just "position" keeps the template's rotation
// and scale.
bool SceneLoader::applyTransform(SceneObject& obj, const Json& t, const std::string& ptr) {
    if (!t.is_object()) return fail(ptr, "expected an object");
    for (auto& [k, v] : t.items()) {
        float f[3];
        if (k != "position" && k != "rotation" && k != "scale")
            return fail(ptr + "/" + k, "unknown key '" + k + "' in transform");
        const FieldLimits& b = k == "position"   ? kPositionLimits
                               : k == "rotation" ? kRotationLimits
                                                 : kScaleLimits;
        // readFloats is given the loader, the pointer and the message to report its own failure,
        // so nothing is added here.
        if (!codecs::readFloats(v, f, 3, b, *this, ptr + "/" + k, "expected [x, y, z]")) return false;
        Vec3 vec{f[0], f[1], f[2]};
        if (k == "position")
            obj.transform().setLocalPosition(vec);
        else if (k == "rotation")
            obj.transform().setLocalEulerAngles(vec);
        else
            obj.transform().setLocalScale(vec);
    }
    return true;
}

bool SceneLoader::applyComponent(SceneObject& obj, const Json& c, const std::string& ptr, bool isOverride) {
    if (!c.is_object()) return fail(ptr, "expected a component object");
    auto ti = c.find("type");
    if (ti == c.end() || !ti->is_string()) return fail(ptr + "/type", "a component needs a \"type\"");
    std::string typeName = ti->get<std::string>();
    const TypeInfo* type = registry().find(typeName);
    if (!type) return fail(ptr + "/type", "unknown type '" + typeName + "'");
    Component* comp = nullptr;
    // An override amends the component of this type if the object has one, changing only the
    // fields it names, and otherwise attaches a new one. Outside an override each entry attaches a
    // new component, even for a repeated type.
    if (isOverride) comp = obj.getComponent(typeName);
    if (!comp) {
        if (!type->create) return fail(ptr + "/type", "type '" + typeName + "' cannot be created");
        comp = obj.attach(type->create(), type, type->callbacks);
    }
    for (auto& [k, v] : c.items()) {
        if (k == "type") continue;
        std::string p = ptr + "/" + k;
        if (k == "enabled") {
            bool e;
            if (!codecs::readBool(v, e)) return fail(p, "expected a bool");
            // Written straight to the field: the component is still staged and gets its first
            // lifecycle calls when the runtime adopts it.
            comp->enabled_ = e;
            continue;
        }
        const FieldInfo* f = type->field(k);
        if (!f) return fail(p, "unknown field '" + k + "' of " + typeName);
        if (!f->codec->read(v, f->access(comp), *this, p, f->limits)) return false;
    }
    // Runs after all fields are read, so it judges them together, in an override along with the
    // template's values. References put off through deferRef are not bound yet. The text in where
    // is appended to the pointer as it is, so it has to bring its own leading slash.
    if (type->check) {
        std::string where, why;
        if (!type->check(*comp, where, why)) return fail(ptr + where, why);
    }
    return true;
}

// Works in two passes: the loop sets the simple keys and refuses unknown ones, then components and
// children follow in that order, wherever they stand in the node.
bool SceneLoader::applyNode(SceneObject& obj, const Json& node, const std::string& ptr, FileCtx& fc,
                            Staging& st, bool isOverride) {
    current_ = &fc;
    for (auto& [k, v] : node.items()) {
        std::string p = ptr + "/" + k;
        if (k == "template") {
            // buildNode has already built the template by the time this key is met.
            continue;
        } else if (k == "name") {
            if (!v.is_string()) return fail(p, "expected a string");
            obj.setName(v.get<std::string>());
        } else if (k == "tag") {
            if (!v.is_string()) return fail(p, "expected a string");
            obj.setTag(v.get<std::string>());
        } else if (k == "active") {
            if (!v.is_boolean()) return fail(p, "expected a bool");
            obj.setActive(v.get<bool>());
        } else if (k == "transform") {
            if (!applyTransform(obj, v, p)) return false;
        } else if (k == "components" || k == "children") {
            if (!v.is_array()) return fail(p, "expected a list");
        } else {
            return fail(p, "unknown key '" + k + "'");
        }
    }
    if (auto it = node.find("components"); it != node.end())
        for (size_t i = 0; i < it->size(); ++i)
            if (!applyComponent(obj, (*it)[i], ptr + "/components/" + std::to_string(i), isOverride))
                return false;
    if (auto it = node.find("children"); it != node.end()) {
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& ch = (*it)[i];
            std::string p = ptr + "/children/" + std::to_string(i);
            // In an override, a child named like an existing one (and not a template) amends it.
            if (isOverride && ch.is_object() && !ch.contains("template") && ch.contains("name") &&
                ch["name"].is_string()) {
                // findChild also takes paths, so a name containing a slash could reach a deeper
                // object; the parent test limits the match to direct children.
                if (SceneObject* existing = obj.findChild(ch["name"].get<std::string>());
                    existing && existing->parentObject() == &obj) {
                    // This branch recurses without going through buildNode, so it has to count its
                    // level itself.
                    DepthGuard nested(depth_);
                    if (depth_ > kMaxNesting)
                        return fail(p,
                                    "objects nested deeper than " + std::to_string(kMaxNesting) + " levels");
                    if (!applyNode(*existing, ch, p, fc, st, true)) return false;
                    continue;
                }
            }
            // Reached for all children outside an override, and within one for templates and for
            // names with no match: these are added as new children.
            if (!buildNode(ch, p, fc, st, &obj.transform())) return false;
            current_ = &fc;
        }
    }
    return true;
}

// ---------------------------------------------------------------- scenes

bool SceneLoader::beginScene(const std::string& file, Staging& st) {
    AssetError err;
    st.sceneJson = assets_.json(file, err);
    st.sceneFile = file;
    if (!st.sceneJson) {
        failed_ = true;
        error_ = err;
        return false;
    }
    // Lives in the loader because roots may be built over several calls, with their references
    // piling up until finishScene. It points at st.roots, so the same Staging must stay in place
    // until then.
    sceneCtx_ = std::make_unique<FileCtx>();
    sceneCtx_->file = file;
    sceneCtx_->roots = &st.roots;
    if (!st.sceneJson->is_array()) {
        current_ = sceneCtx_.get();
        return fail("", "a scene file is a list of root objects");
    }
    return true;
}

size_t SceneLoader::sceneRootCount(const Staging& st) const {
    return st.sceneJson && st.sceneJson->is_array() ? st.sceneJson->size() : 0;
}

// Builds the half-open range [from, to), cut at the end of the list: with 5 roots, [3, 6) builds 3
// and 4. Nothing records which roots are done, so the caller must pass each index once. The object
// limit counts across all calls.
bool SceneLoader::buildSceneRoots(Staging& st, size_t from, size_t to) {
    if (failed_ || !sceneCtx_) return false;
    for (size_t i = from; i < to && i < sceneRootCount(st); ++i) {
        current_ = sceneCtx_.get();
        SceneObject* r = buildNode((*st.sceneJson)[i], "/" + std::to_string(i), *sceneCtx_, st, nullptr);
        if (!r) return false;
        st.roots.push_back(r);
    }
    return true;
}

// Call it after the last root is built: a reference in the first root may name the last one, and a
// root not built yet makes it dangling.
bool SceneLoader::finishScene(Staging&) {
    if (failed_ || !sceneCtx_) return false;
    return resolve(*sceneCtx_);
}

}  // namespace engine

#include "app/content_check.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/platform/files.hpp"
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

namespace {

// A 64-bit hash eight bytes at a time (FNV-1a's constants over words): stable from build to build, unlike
// std::hash, and quick over a few megabytes. It tells changed content from unchanged, nothing more.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void word(uint64_t w) {
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            word(w);
        }
        uint64_t tail = n;  // the length too, so "ab" + "c" differs from "a" + "bc"
        for (; i < n; ++i) tail = tail << 8 | b[i];
        word(tail);
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
};

}  // namespace

std::string contentFingerprint(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(assetsDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), assetsDir, ec).generic_string());
    if (ec) return {};  // not all of it could be read: no fingerprint, so the check runs
    std::sort(files.begin(), files.end());
    Hash f;
    std::vector<char> bytes;
    for (const std::string& rel : files) {
        std::FILE* in = std::fopen((fs::path(assetsDir) / rel).c_str(), "rb");
        if (!in) return {};
        bytes.clear();
        char buf[1 << 16];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        const bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) return {};
        f.add(rel);
        f.add(bytes.data(), bytes.size());
    }
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto exeSize = static_cast<uint64_t>(fs::file_size(self, ec));
    const auto exeTime = static_cast<int64_t>(fs::last_write_time(self, ec).time_since_epoch().count());
    if (ec) return {};
    f.add(self.string());
    f.add(&exeSize, sizeof exeSize);
    f.add(&exeTime, sizeof exeTime);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(f.h));
    return "sound content " + std::string(hex) + " (" + std::to_string(files.size()) + " files)\n";
}

std::optional<std::string> checkReachableContentOnce(engine::Runtime& rt, const std::string& verdictFile) {
    const std::string print = verdictFile.empty() ? std::string() : contentFingerprint(rt.assetsDir());
    if (!print.empty() && engine::readFile(verdictFile).value_or("") == print) {
        rt.log().info("The content is as it was when last found sound; it is not checked again");
        return std::nullopt;
    }
    std::optional<std::string> broken = checkReachableContent(rt);
    // A cache and nothing more: written plainly (a torn copy only fails to match next time).
    if (!broken && !print.empty()) std::ofstream(verdictFile, std::ios::binary | std::ios::trunc) << print;
    return broken;
}

}  // namespace app

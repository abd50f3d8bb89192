// Validates every material, template and scene under an assets folder against the registry, the same way
// the game loads them (a material's texture must be a file there or one the build generates), then what the
// game checks at start (the materials content names exist, the level catalogue lists levels). Beyond the
// loader it checks that every template the level catalogue names is there and is what its slot needs
// (an environment with ground, a machine that drives), and that no two flat surfaces a level shows lie in
// one plane where they overlap: the depth buffer cannot tell them apart and the ground flickers. Prints
// one line per fault ("file: where: reason") and exits 1 if any. With `--levels DIR` it checks the levels of
// a player's own in DIR too, as the game does those of its data folder.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/boot.hpp"
#include "app/content_check.hpp"
#include "app/player_level_check.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "flow/level_manager.hpp"

namespace fs = std::filesystem;

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// Heights closer than this are one plane to the depth buffer; lift a surface a few millimetres instead.
constexpr float kCoplanar = 0.0005f;
// Surfaces that share less than this (metres, across their overlap) only touch.
constexpr float kTouching = 0.001f;

// The upward face of a plane, or the top of a slab (a box, rounded or chamfered, far wider than it is high, a
// metre or more across: a floor, a pad, a kerbed bay), where it lies level. Props' tops are left alone: they
// are seen from nearby and rarely meet one another.
struct FlatSurface {
    std::string where;
    float height = 0;
    std::array<Vec2, 4> corners;  // seen from above, in order round the face
};

bool activeInTree(const SceneObject& o) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (!t->object().activeSelf()) return false;
    return true;
}

std::string pathOf(const SceneObject& o) {
    std::string path = o.name();
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->object().name() + "/" + path;
    return path;
}

void collectSurfaces(const std::vector<std::unique_ptr<SceneObject>>& objects, const std::string& label,
                     std::vector<FlatSurface>& out) {
    for (const auto& obj : objects) {
        auto* filter = obj->getComponent<engine::MeshFilter>();
        auto* renderer = obj->getComponent<engine::MeshRenderer>();
        if (!filter || !renderer || !renderer->enabled() || !activeInTree(*obj)) continue;
        const std::string& kind = filter->primitive;
        float top = 0;
        if (kind == "box" || kind == "roundedBox" || kind == "chamferBox")
            top = 0.5f * filter->size.y;
        else if (kind != "plane")
            continue;
        const engine::Transform& t = obj->transform();
        if (kind != "plane") {
            const Vec3 s = glm::abs(t.lossyScale()) * filter->size;
            const float across = std::min(s.x, s.z);
            if (across < 1.0f || s.y > 0.25f * across) continue;
        }
        const Vec3 half(0.5f * filter->size.x, 0, 0.5f * filter->size.z);
        const Vec3 local[4] = {
            {-half.x, top, -half.z}, {-half.x, top, half.z}, {half.x, top, half.z}, {half.x, top, -half.z}};
        Vec3 world[4];
        for (int i = 0; i < 4; ++i) world[i] = t.transformPoint(local[i]);
        const Vec3 normal = glm::cross(world[1] - world[0], world[3] - world[0]);
        const float area = glm::length(normal);
        // Level and facing up (a face turned over or standing on edge is no floor).
        if (area < 1e-6f || normal.y < 0.99999f * area) continue;
        FlatSurface f{label + obj->name(), world[0].y, {}};
        if (!label.empty() || obj->transform().parent()) f.where = label + pathOf(*obj);
        for (int i = 0; i < 4; ++i) f.corners[static_cast<size_t>(i)] = {world[i].x, world[i].z};
        out.push_back(std::move(f));
    }
}

// How far two convex quads seen from above overlap along the axis where they overlap least (separating
// axes); 0 or less when they are apart or only touch.
float overlapDepth(const FlatSurface& a, const FlatSurface& b) {
    float least = 1e30f;
    for (const FlatSurface* s : {&a, &b})
        for (size_t i = 0; i < 4; ++i) {
            Vec2 edge = s->corners[(i + 1) % 4] - s->corners[i];
            Vec2 axis(-edge.y, edge.x);
            float len = glm::length(axis);
            if (len < 1e-9f) continue;
            axis /= len;
            float aLo = 1e30f, aHi = -1e30f, bLo = 1e30f, bHi = -1e30f;
            for (const Vec2& c : a.corners) {
                aLo = std::min(aLo, glm::dot(c, axis));
                aHi = std::max(aHi, glm::dot(c, axis));
            }
            for (const Vec2& c : b.corners) {
                bLo = std::min(bLo, glm::dot(c, axis));
                bHi = std::max(bHi, glm::dot(c, axis));
            }
            least = std::min(least, std::min(aHi, bHi) - std::max(aLo, bLo));
        }
    return least;
}

int checkSurfaces(const std::vector<FlatSurface>& surfaces, const std::string& file,
                  std::set<std::string>& seen) {
    int bad = 0;
    for (size_t i = 0; i < surfaces.size(); ++i)
        for (size_t j = i + 1; j < surfaces.size(); ++j) {
            const FlatSurface& a = surfaces[i];
            const FlatSurface& b = surfaces[j];
            if (std::abs(a.height - b.height) >= kCoplanar || overlapDepth(a, b) <= kTouching) continue;
            char height[32];
            std::snprintf(height, sizeof height, "%.3f", static_cast<double>(a.height));
            std::string line = file + ": " + a.where + " and " + b.where + " lie in one plane at y " +
                               height + " where they overlap; lift one a few millimetres or cut it";
            if (seen.insert(line).second) {
                std::printf("%s\n", line.c_str());
                ++bad;
            }
        }
    return bad;
}

// What a template the catalogue names is, built once.
struct Named {
    bool built = false;
    bool drives = false;  // holds a vehicle controller
    bool ground = false;  // holds a solid collider tagged "ground"
    std::vector<FlatSurface> surfaces;
};

class CatalogueCheck {
  public:
    explicit CatalogueCheck(engine::Runtime& rt) : rt_(rt) {}

    // Every record of every level catalogue in a built file: what each slot names, then the surfaces the
    // level shows together (the file's own, its environments' and its level objects').
    int check(const engine::Staging& st, const std::string& file, std::set<std::string>& seen) {
        int bad = 0;
        for (const auto& obj : st.objects) {
            auto* lm = obj->getComponent<LevelManager>();
            if (!lm) continue;
            std::vector<FlatSurface> own;
            collectSurfaces(st.objects, "", own);
            for (const char* mode : {"ChallangeMode", "OpenWorld"}) {
                const auto& list = std::string(mode) == "OpenWorld" ? lm->OpenWorld : lm->ChallangeMode;
                for (size_t i = 0; i < list.size(); ++i) {
                    const std::string at = file + ": " + obj->name() + " " + mode + "/" + std::to_string(i);
                    const Levels& level = list[i];
                    std::vector<FlatSurface> shown = own;
                    bad += slot(at, "EnvPrefabs", level.EnvPrefabs, shown, [](const Named& n) {
                        return n.ground ? "" : "is no environment: it holds no ground collider";
                    });
                    bad += slot(at, "LevelPrefabPath", level.LevelPrefabPath, shown, [](const Named& n) {
                        return n.drives ? "is a machine, not a level's objects" : "";
                    });
                    std::vector<FlatSurface> ignored;
                    bad += slot(at, "VehicalPrefabs", level.VehicalPrefabs, ignored, [](const Named& n) {
                        return n.drives ? "" : "is no machine: it holds no vehicle controller";
                    });
                    bad += checkSurfaces(shown, at, seen);
                }
            }
        }
        return bad;
    }

  private:
    template <class Role>
    int slot(const std::string& at, const char* field, const std::vector<engine::TemplatePath>& paths,
             std::vector<FlatSurface>& shown, Role role) {
        int bad = 0;
        for (size_t k = 0; k < paths.size(); ++k) {
            const std::string where = at + "/" + field + "/" + std::to_string(k);
            const std::string& path = paths[k].path;
            if (path.empty()) {
                std::printf("%s: names no template\n", where.c_str());
                ++bad;
                continue;
            }
            const Named& n = named(path);
            if (!n.built) {
                std::printf("%s: template '%s' cannot be built\n", where.c_str(), path.c_str());
                ++bad;
                continue;
            }
            if (const char* fault = role(n); *fault) {
                std::printf("%s: '%s' %s\n", where.c_str(), path.c_str(), fault);
                ++bad;
                continue;
            }
            shown.insert(shown.end(), n.surfaces.begin(), n.surfaces.end());
        }
        return bad;
    }

    const Named& named(const std::string& path) {
        auto it = cache_.find(path);
        if (it != cache_.end()) return it->second;
        Named& n = cache_[path];
        engine::Staging st;
        engine::SceneLoader loader(rt_, rt_.assets());
        if (!loader.buildTemplate(path, st)) return n;
        n.built = true;
        for (const auto& obj : st.objects) {
            n.drives |= obj->getComponent<engine::VehicleController>() != nullptr;
            if (obj->tag() != "ground") continue;
            std::vector<engine::Collider*> colliders;
            obj->getComponents(colliders);
            for (engine::Collider* c : colliders) n.ground |= !c->isTrigger();
        }
        collectSurfaces(st.objects, path + ":", n.surfaces);
        return n;
    }

    engine::Runtime& rt_;
    std::map<std::string, Named> cache_;
};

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
    // `--levels DIR`: also check the levels of a player's own in DIR, as the game checks its data
    // folder's levels at start.
    std::string levels = argc > 3 && std::string(argv[2]) == "--levels" ? argv[3] : "";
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
    CatalogueCheck catalogue(rt);
    std::set<std::string> planes;
    auto whole = [&](const engine::Staging& st, const std::string& file) {
        bad += checkLevelRecords(st, file);
        bad += catalogue.check(st, file, planes);
        std::vector<FlatSurface> surfaces;
        collectSurfaces(st.objects, "", surfaces);
        bad += checkSurfaces(surfaces, file, planes);
    };
    for (auto& t : templates) {
        engine::Staging st;
        engine::SceneLoader loader(rt, rt.assets());
        if (!loader.buildTemplate(t, st))
            report(loader.error());
        else
            whole(st, "templates/" + t + ".json");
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
            whole(st, file);
        ++checked;
    }
    // The start-up check stops at its first problem; one already printed is not printed again.
    if (std::optional<std::string> broken = app::checkReachableContent(rt);
        broken && !reported.count(*broken))
        print(*broken);
    if (!levels.empty()) {
        std::vector<std::string> files;
        for (auto& e : fs::directory_iterator(levels, ec))
            if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) {
            PlayerLevel l = app::checkPlayerLevel(rt, levels, f);
            if (!l.playable()) print(l.error);
            ++checked;
        }
    }
    std::printf("check-assets: %d files checked, %d broken\n", checked, bad);
    return bad ? 1 : 0;
}

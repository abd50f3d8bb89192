/*
 * Decides whether a level file written by the player may be played, and fills the game's list of
 * such levels. A file passes through stages that grow in cost: its name and kind on disk, its
 * size, its JSON, the level record, the text of its objects, and last a trial build of those
 * objects. The first problem ends the check and becomes the level's error line. Component types
 * and operations are held against fixed lists of what is allowed, the types once in the text and
 * again on the built objects. A level that passes leaves its objects in the asset store as a
 * template under a made-up path, and the next loadPlayerLevels takes them out again.
 */
#include "app/player_level_check.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/json_text.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/files.hpp"

namespace fs = std::filesystem;

namespace app {

namespace {

using engine::Json;

// What to tell the player: where in the file, and what is wrong there.
struct Problem {
    // A JSON pointer counted from the root of the player's file, whichever stage found the
    // problem. Empty means the whole file and is shown as "/".
    std::string pointer;
    std::string reason;
};

// Written as plain ASCII ranges, so the locale has no say. Dots and slashes are not included,
// which keeps "..", extensions and separators out of whatever is tested with it.
bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// `inner` resolved lies inside `folder` resolved (both must exist).
bool resolvesInside(const fs::path& inner, const fs::path& folder) {
    // The calls take an error code and so do not throw. A path that cannot be resolved, such as a
    // link to nothing, counts as outside.
    std::error_code ec;
    const fs::path a = fs::canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::canonical(folder, ec);
    if (ec) return false;
    // Compares whole path components, not characters, so /d/levels2/a is not taken to lie in
    // /d/levels. For /d/levels/a.json the folder's components run out first and a.json is left
    // over, which is the case that passes. The folder itself leaves nothing over and fails.
    auto [end, at] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end() && at != a.end();
}

// A template the level names: a plain relative path of the game's templates under one of `prefixes`,
// which resolves (links followed) to a file inside the templates folder.
std::optional<std::string> templateProblem(engine::Runtime& rt, const Json& v,
                                           const std::vector<std::string>& prefixes) {
    if (!v.is_string()) return "a template path is a string";
    const std::string p = v.get<std::string>();
    // Emptiness is refused before front and back are used below, which need at least one
    // character.
    if (p.empty() || p.size() > 200) return "a template path has 1 to 200 characters";
    bool plain = p.front() != '/' && p.back() != '/' && p.find("//") == std::string::npos;
    // The path is written without an extension: "site/cone" passes, while "site/cone.json" and
    // "site/../x" fail on the dot.
    for (char c : p) plain = plain && (nameChar(c) || c == '/');
    for (const auto& part : fs::path(p)) plain = plain && part != ".." && part != ".";
    if (!plain)
        return "'" + p + "' is not a path inside the game's templates (letters, digits, '_', '-', '/')";
    // The loop runs through all prefixes even after a match, because it also gathers them for the
    // message, as in "site/, work/".
    bool under = false;
    std::string list;
    for (const std::string& pre : prefixes) {
        under = under || p.starts_with(pre);
        list += (list.empty() ? "" : ", ") + pre;
    }
    if (!under) return "'" + p + "' is not one of the templates allowed here (" + list + ")";
    const fs::path folder = fs::path(rt.assets().dir()) / "templates";
    // Cuts off the first ten characters, the length of "templates/", since folder already ends in
    // that name.
    const fs::path file = folder / engine::AssetStore::templateFile(p).substr(10);
    std::error_code ec;
    // Asked first so that a misspelt name gets its own message; resolvesInside would answer false
    // for a missing file as well.
    if (!fs::exists(file, ec)) return "no template '" + p + "'";
    if (!resolvesInside(file, folder) || !fs::is_regular_file(file, ec))
        return "'" + p + "' leads outside the game's templates";
    return std::nullopt;
}

// Reads a list of strings and appends it to out. A least of 0 makes the key optional. The length
// limit counts bytes, so text outside ASCII reaches it with fewer letters. After a problem out may
// hold the entries before the bad one, and the caller is expected to give up then.
std::optional<Problem> stringList(const Json& level, const char* key, size_t least, size_t most, size_t chars,
                                  std::vector<std::string>& out) {
    const std::string at = std::string("/level/") + key;
    auto it = level.find(key);
    if (it == level.end()) {
        if (least == 0) return std::nullopt;
        return Problem{"/level", std::string("it needs ") + key};
    }
    if (!it->is_array() || it->size() < least || it->size() > most)
        return Problem{at, "a list of " + std::to_string(least) + " to " + std::to_string(most) + " strings"};
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& s = (*it)[i];
        // The kind is tested first because get_ref throws on a value that is not a string.
        if (!s.is_string() || s.get_ref<const std::string&>().size() > chars)
            return Problem{at + "/" + std::to_string(i),
                           "a string of at most " + std::to_string(chars) + " bytes"};
        out.push_back(s.get<std::string>());
    }
    return std::nullopt;
}

// Reads one number within lo and hi, both included. Without a fallback the key is required; with
// one, an absent key gives the fallback, which is not itself held against the range.
std::optional<Problem> number(const Json& level, const char* key, bool integer, double lo, double hi,
                              std::optional<double> fallback, double& out) {
    const std::string at = std::string("/level/") + key;
    auto it = level.find(key);
    if (it == level.end()) {
        if (fallback) {
            out = *fallback;
            return std::nullopt;
        }
        return Problem{"/level", std::string("it needs ") + key};
    }
    // For a whole number the JSON has to be written as one: 5 passes, 5.0 does not.
    const bool kind = integer ? it->is_number_integer() : it->is_number();
    // Read as a double so that a huge integer fails the range test instead of wrapping: 4294967297
    // stays above 10000, where a 32-bit int could have turned it into 1.
    const double v = kind ? it->get<double>() : 0;
    if (!kind || !std::isfinite(v) || v < lo || v > hi) {
        char range[96];
        // %g keeps six significant digits, enough for the limits in use: 86400 prints as it is,
        // but a limit of 1000000 would show as 1e+06.
        std::snprintf(range, sizeof range, "%s from %g to %g", integer ? "a whole number" : "a number", lo,
                      hi);
        return Problem{at, range};
    }
    out = v;
    return std::nullopt;
}

// The record the level manager plays.
std::optional<Problem> levelRecord(engine::Runtime& rt, const Json& doc, Levels& out) {
    auto it = doc.find("level");
    if (it == doc.end()) return Problem{"", "it needs \"level\""};
    const Json& level = *it;
    if (!level.is_object()) return Problem{"/level", "an object"};
    // A key outside this set is refused rather than ignored, so a misspelt setting is named to the
    // player. A new setting has to be added here as well as read below.
    static const std::set<std::string> keys = {"EnvPrefabs", "GamePlayInstruction", "VehicalPrefabs",
                                               "TaskAmount", "levelTime",           "TruckLoadNumber"};
    for (const auto& [k, v] : level.items())
        if (!keys.contains(k))
            return Problem{"/level/" + k, k == "LevelPrefabPath"
                                              ? "a level's objects are its own \"objects\", not a template"
                                              : "not a key of a level of the player's own"};
    std::vector<std::string> env, text, vehicle;
    // At least one environment is required, while the instructions and the vehicle may be left
    // out. The shape of the lists is settled before any template path is looked up on disk.
    if (auto p = stringList(level, "EnvPrefabs", 1, 4, 200, env)) return p;
    if (auto p = stringList(level, "GamePlayInstruction", 0, 4, kMaxPlayerLevelText, text)) return p;
    if (auto p = stringList(level, "VehicalPrefabs", 0, 1, 200, vehicle)) return p;
    for (size_t i = 0; i < env.size(); ++i)
        if (auto r = templateProblem(rt, env[i], {"environments/"}))
            return Problem{"/level/EnvPrefabs/" + std::to_string(i), *r};
    for (size_t i = 0; i < vehicle.size(); ++i)
        if (auto r = templateProblem(rt, vehicle[i], {"vehicles/"}))
            return Problem{"/level/VehicalPrefabs/" + std::to_string(i), *r};
    double tasks = 0, time = 0, load = 0;
    if (auto p = number(level, "TaskAmount", true, 1, 10000, std::nullopt, tasks)) return p;
    if (auto p = number(level, "levelTime", false, 1, 86400, std::nullopt, time)) return p;
    // The one number with a fallback: a level that does not mention it gets 0.
    if (auto p = number(level, "TruckLoadNumber", true, 0, 100, 0.0, load)) return p;
    // Filling starts only here, after the last test, so a refused record leaves out untouched. The
    // casts below lose no whole number, since each value was read as an integer within a small
    // range. LevelPrefabPath stays empty until the objects have been built.
    for (auto& e : env) out.EnvPrefabs.push_back({e});
    for (auto& v : vehicle) out.VehicalPrefabs.push_back({v});
    out.GamePlayInstruction = std::move(text);
    out.TaskAmount = static_cast<int>(tasks);
    out.TotalTask = out.TaskAmount;
    out.levelTime = static_cast<float>(time);
    out.TruckLoadNumber = static_cast<int>(load);
    return std::nullopt;
}

// The objects' own text, before anything is built: counts, nesting, the component types, the templates
// they nest and the operations they call.
class ObjectWalk {
  public:
    // One walk serves one level, because the object count runs on from call to call.
    explicit ObjectWalk(engine::Runtime& rt) : rt_(rt) {}

    // Visits the object and then its children, depth first, and returns the first problem with its
    // pointer. The root has depth 0, so a limit of N lets through N levels of children below it.
    // Depth and count are tested before going further down, which bounds the recursion.
    std::optional<Problem> node(const Json& n, const std::string& ptr, int depth) {
        if (!n.is_object()) return Problem{ptr, "an object is a JSON object"};
        if (depth > kMaxPlayerLevelNesting)
            return Problem{ptr, "nested deeper than " + std::to_string(kMaxPlayerLevelNesting) + " objects"};
        if (++objects_ > kMaxPlayerLevelObjects)
            return Problem{ptr, "more than " + std::to_string(kMaxPlayerLevelObjects) + " objects"};
        // Checks the path and does not open the template. What the template brings along is looked
        // at after the build, and its objects are not part of the count.
        if (auto t = n.find("template"); t != n.end())
            if (auto r = templateProblem(rt_, *t, {"site/", "work/"})) return Problem{ptr + "/template", *r};
        if (auto cs = n.find("components"); cs != n.end() && cs->is_array())
            for (size_t i = 0; i < cs->size(); ++i) {
                const std::string at = ptr + "/components/" + std::to_string(i);
                const Json& c = (*cs)[i];
                if (!c.is_object()) continue;  // the loader names what is wrong with it
                auto type = c.find("type");
                if (type != c.end() && type->is_string() &&
                    !playerLevelComponents().contains(type->get<std::string>()))
                    return Problem{at + "/type",
                                   "'" + type->get<std::string>() +
                                       "' is not a component a level of the player's own may use"};
                // Searches the whole component, whatever its type, since an event list may sit in
                // any of its fields.
                if (auto r = calls(c, at)) return r;
            }
        if (auto ch = n.find("children"); ch != n.end() && ch->is_array())
            for (size_t i = 0; i < ch->size(); ++i)
                if (auto r = node((*ch)[i], ptr + "/children/" + std::to_string(i), depth + 1)) return r;
        return std::nullopt;
    }

  private:
    // Every call bound in a component's event lists: {"component": ..., "call": ...} anywhere inside it.
    std::optional<Problem> calls(const Json& v, const std::string& ptr) {
        // An object that has a "call" key is taken for a bound call wherever it stands, whether or
        // not the field around it is an event list.
        if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i)
                if (auto r = calls(v[i], ptr + "/" + std::to_string(i))) return r;
        } else if (v.is_object()) {
            if (auto call = v.find("call"); call != v.end()) {
                const std::string comp = v.value("component", std::string());
                // A call that is not a string becomes an empty operation name, which matches no
                // allowed pair and is refused.
                const std::string op = call->is_string() ? call->get<std::string>() : std::string();
                if (!playerLevelOperations().contains({comp, op}))
                    return Problem{
                        ptr + "/call",
                        "'" + comp + "." + op + "' is not an operation a level of the player's own may call"};
            }
            // Goes on inside an allowed call too, as its other values may hold further calls.
            for (const auto& [k, item] : v.items())
                if (auto r = calls(item, ptr + "/" + k)) return r;
        }
        return std::nullopt;
    }
    engine::Runtime& rt_;
    // Total over the whole tree, not per parent.
    size_t objects_ = 0;
};

// Builds the path from the object upwards, putting each parent's name in front: for an object C
// under B under A it gives "A/B/C".
std::string objectPath(const engine::SceneObject& o) {
    std::string path = o.name();
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->object().name() + "/" + path;
    return path;
}

// Builds the objects as the game will, and looks at what was built: nested templates bring their own
// components and resources.
std::optional<Problem> build(engine::Runtime& rt, const std::string& resourcePath,
                             const std::string& virtualFile) {
    // The staging is local and not handed on: this build exists to be inspected, and the level
    // manager later receives just the template's path.
    engine::Staging st;
    engine::SceneLoader loader(rt, rt.assets());
    // Finds the objects through the asset store, so the caller has to put them there under
    // virtualFile first.
    if (!loader.buildTemplate(resourcePath, st)) {
        const engine::AssetError& e = loader.error();
        // In the store the objects are a document of their own, so the loader's pointers start
        // there. Putting "/objects" in front turns /children/0 into /objects/children/0, which the
        // player can find in the file. A pointer into another file would mislead, so that error
        // goes whole into the reason.
        if (e.file == virtualFile) return Problem{"/objects" + e.pointer, e.reason};
        return Problem{"/objects", "a template it nests cannot be built (" + e.str() + ")"};
    }
    // Repeats the type test of ObjectWalk on the built components, because nested templates bring
    // in components that the walk over the text did not see.
    for (const auto& o : st.objects)
        for (const auto& c : o->components()) {
            const std::string type(c->typeName());
            if (!playerLevelComponents().contains(type))
                return Problem{"/objects", "'" + objectPath(*o) + "' has a '" + type +
                                               "', not a component a level of the player's own may use"};
        }
    for (const engine::NamedResource& n : loader.namedResources()) {
        const std::string at = n.file == virtualFile ? "/objects" + n.pointer : "/objects";
        if (n.kind == "material") {
            // The glow is made in code and has no file to look for. Other materials are tested for
            // presence, not for content.
            if (n.path != "builtin/glow" && !rt.assets().exists("materials/" + n.path + ".json"))
                return Problem{at, "no material '" + n.path + "'"};
        } else {
            // Any other kind, such as a template to be spawned during play, is refused: it would
            // be built later, past the checks made here.
            return Problem{at, "it names the " + n.kind + " '" + n.path +
                                   "' to build later; a level of the " +
                                   "player's own builds only what it holds"};
        }
    }
    return std::nullopt;
}

}  // namespace

// Used on the "type" text in the file and on typeName() of built components, so an entry has to
// match both spellings. The set is built on the first call and lives until the program ends, so
// the reference can be kept.
const std::set<std::string>& playerLevelComponents() {
    // Shapes, colliders, bodies, lamps and the gate that counts a task; what the game's site props need
    // (a cone that topples, a marker on the radar). Nothing that pays, unlocks, saves or shows menus.
    static const std::set<std::string> types = {
        "MeshFilter", "MeshRenderer", "BoxCollider", "SphereCollider", "CapsuleCollider",
        "RigidBody",  "Light",        "BallHit",     "RadarTarget",    "TaskCompleteTrigger",
    };
    return types;
}

// Component and operation are matched as a pair: SetActive bound to another component is refused.
const std::set<std::pair<std::string, std::string>>& playerLevelOperations() {
    static const std::set<std::pair<std::string, std::string>> ops = {
        {engine::kSceneObjectComponent, "SetActive"},
    };
    return ops;
}

// Returns a filled record in either case: file and name are set even for a refused level, so it
// can be listed with its error.
PlayerLevel checkPlayerLevel(engine::Runtime& rt, const std::string& levelsDir, const std::string& fileName) {
    PlayerLevel out;
    out.file = fileName;
    const std::string shown = std::string(PlayerLevels::kFolder) + "/" + fileName;
    // Hands back a copy of out with the error set, so each test below can end with a single
    // return. The line reads like "folder/a.json: /: not a regular file".
    auto refuse = [&](const Problem& p) {
        out.error = shown + ": " + (p.pointer.empty() ? "/" : p.pointer) + ": " + p.reason;
        return out;
    };
    // Takes off the five characters of ".json". Any other ending gives an empty stem, which the
    // test below refuses along with a file called just ".json".
    std::string stem = fileName.ends_with(".json") ? fileName.substr(0, fileName.size() - 5) : std::string();
    // Stands in until the file's own name has been read, so that an early refusal still has
    // something to show.
    out.name = stem.empty() ? fileName : stem;
    // The stem becomes part of a template path and the file name is joined to the folder, so a
    // separator or a dot in it must not get through.
    if (stem.empty() || stem.size() > kMaxPlayerLevelName || !std::all_of(stem.begin(), stem.end(), nameChar))
        return refuse({"", "a level's file name is 1 to " + std::to_string(kMaxPlayerLevelName) +
                               " letters, digits, '_' or '-', then \".json\""});
    const fs::path file = fs::path(levelsDir) / fileName;
    std::error_code ec;
    // Looks at the link itself, where the other calls follow it. A link to a file within the
    // levels folder is accepted; one that leads elsewhere or to nothing is refused.
    const fs::file_status link = fs::symlink_status(file, ec);
    if (fs::is_symlink(link) && !resolvesInside(file, levelsDir))
        return refuse({"", "a link that leads outside the levels folder"});
    // Keeps out folders, and also pipes and devices, whose reading could block or never end.
    if (!fs::is_regular_file(file, ec)) return refuse({"", "not a regular file"});
    // The size is asked before reading, so an oversized file is not loaded into memory. A size
    // that cannot be found out is treated as too large.
    const auto bytes = fs::file_size(file, ec);
    if (ec || bytes > kMaxPlayerLevelBytes)
        return refuse({"", "larger than " + std::to_string(kMaxPlayerLevelBytes) + " bytes"});
    std::optional<std::string> text = engine::readFile(file.string());
    if (!text) return refuse({"", "cannot be read"});
    Json doc;
    engine::JsonTextError bad;
    if (!engine::parseJsonText(*text, doc, bad)) return refuse({bad.pointer, bad.reason});
    if (!doc.is_object()) return refuse({"", "a level is a JSON object"});
    for (const auto& [k, v] : doc.items())
        if (k != "name" && k != "level" && k != "objects")
            return refuse({"/" + k, "not a key of a level of the player's own"});
    auto name = doc.find("name");
    if (name == doc.end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
        name->get_ref<const std::string&>().size() > kMaxPlayerLevelName)
        return refuse({"/name", "a name of 1 to " + std::to_string(kMaxPlayerLevelName) + " bytes"});
    for (char c : name->get_ref<const std::string&>())
        if (static_cast<unsigned char>(c) < 0x20)
            return refuse({"/name", "a name holds no control characters"});
    out.name = name->get<std::string>();
    if (auto p = levelRecord(rt, doc, out.level)) return refuse(*p);
    auto objects = doc.find("objects");
    if (objects == doc.end()) return refuse({"", "it needs \"objects\""});
    // The limits on count and nesting are applied to the text, so an oversized level is turned
    // away before anything is built from it.
    ObjectWalk walk(rt);
    if (auto p = walk.node(*objects, "/objects", 0)) return refuse(*p);

    out.objectsPath = std::string(PlayerLevels::kTemplatePrefix) + stem;
    const std::string virtualFile = engine::AssetStore::templateFile(out.objectsPath);
    // Stores a copy of the "objects" part as a parsed document, which lets the loader build it
    // like a template from disk although no such file exists.
    rt.assets().put(virtualFile, std::make_shared<const Json>(*objects));
    if (auto p = build(rt, out.objectsPath, virtualFile)) {
        // A refused level leaves nothing in the store. The path is cleared with it, since
        // loadPlayerLevels takes a path that is not empty as a sign that there is a document to
        // forget.
        rt.assets().forget(virtualFile);
        out.objectsPath.clear();
        return refuse(*p);
    }
    out.level.LevelPrefabPath.push_back({out.objectsPath});
    const fs::path best = fs::path(levelsDir) / PlayerLevels::bestFileName(fileName);
    // The best result is optional, and trouble with its file does not refuse the level. A link is
    // not followed here, even within the folder. When the size cannot be read, file_size gives the
    // largest value, which fails the limit.
    if (fs::is_regular_file(best, ec) && !fs::is_symlink(fs::symlink_status(best, ec)) &&
        fs::file_size(best, ec) < 4096)
        if (std::optional<std::string> b = engine::readFile(best.string()))
            out.bestTimeLeft = PlayerLevels::parseBest(*b);
    return out;
}

// Rebuilds the list from the folder and can be called again at any time between plays to pick up
// changed files.
void loadPlayerLevels(engine::Runtime& rt, const std::string& dataFolder) {
    auto& list = PlayerLevels::list();
    // Has to come before the list is cleared, as the paths of the stored documents are known only
    // from its entries.
    for (const PlayerLevel& l : list)
        if (!l.objectsPath.empty()) rt.assets().forget(engine::AssetStore::templateFile(l.objectsPath));
    list.clear();
    PlayerLevels::clearChoice();
    const fs::path dir = fs::path(dataFolder) / PlayerLevels::kFolder;
    std::error_code ec;
    // No folder simply means no levels, so there is no warning. The old list and the choice are
    // gone by then in any case.
    if (!fs::is_directory(dir, ec)) return;
    if (fs::is_symlink(fs::symlink_status(dir, ec))) {
        rt.log().warning(dir.string() +
                         " is a link; levels are read only from a folder of the data folder's own");
        return;
    }
    std::vector<std::string> names;
    // An error while listing ends the loop, and the names found so far are still used. The
    // extension is compared exactly, so "A.JSON" is passed over. A folder with a matching name is
    // picked up here and refused later by checkPlayerLevel.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().filename().string());
    // The file system returns names in no set order. Sorting keeps the list the same from run to
    // run, and with it the choice of files that fall beyond the limit.
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i < names.size(); ++i) {
        // The first kMaxListed names are checked. The next one gets an entry that holds just an
        // error, so the list can be one longer than the limit.
        if (i >= PlayerLevels::kMaxListed) {
            PlayerLevel l;
            l.file = l.name = names[i];
            l.error = std::string(PlayerLevels::kFolder) + "/" + names[i] + ": /: more than " +
                      std::to_string(PlayerLevels::kMaxListed) +
                      " levels in the folder; this one is left out";
            list.push_back(std::move(l));
            rt.log().warning(list.back().error);
            break;  // one line says it for all that follow
        }
        // Refused levels stay in the list with their error, next to the playable ones, and are
        // logged as well.
        list.push_back(checkPlayerLevel(rt, dir.string(), names[i]));
        if (!list.back().playable()) rt.log().warning(list.back().error);
    }
}

}  // namespace app

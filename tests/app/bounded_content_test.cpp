// Every number content gives lies in its field's range: a value just past either end of any range the
// game's types declare is refused with its pointer, a scene with the heaviest fields at their ceilings
// loads and runs headless, and a number no double holds is a line, never an abort.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animation_controller.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/terrain.hpp"
#include "openworld/open_wold_class.hpp"
#include "state/levels.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::FieldInfo;
using engine::FieldLimits;
using nlohmann::json;
using testing_support::TempDir;
using testing_support::TestWorld;

// Compares with a default-constructed FieldLimits, so a field whose declared limits equal the
// defaults counts as unbounded and is not tested.
bool hasOwnLimits(const FieldLimits& l) {
    const FieldLimits d;
    return l.min != d.min || l.max != d.max || l.maxCount != d.maxCount;
}

// A value of the field's kind with every number `v`, and the pointer suffix of its first number.
json valueOf(const std::string& kind, double v, std::string& suffix) {
    // Peels off one list level per call and builds a list of one entry. "list of 4 float" becomes
    // "4 float", then "float", and gives [v] with suffix "/0"; "list of [x, y]" gives [[v, v]]
    // with suffix "/0/0".
    if (kind.starts_with("list of ")) {
        std::string inner = kind.substr(8);
        if (!inner.empty() && std::isdigit(static_cast<unsigned char>(inner[0])))
            inner = inner.substr(inner.find(' ') + 1);  // a fixed-size list: "list of 4 float"
        json e = valueOf(inner, v, suffix);
        suffix = "/0" + suffix;
        return json::array({e});
    }
    // The number of components in a vector kind. Zero stands for everything else: plain numbers
    // and records.
    size_t n = kind == "[x, y]"                                          ? 2
               : kind == "[x, y, z]" || kind == "Euler angles [x, y, z]" ? 3
               : kind == "[x, y, z, w]" || kind == "colour"              ? 4
                                                                         : 0;
    if (n == 0) {
        suffix.clear();
        // An empty object, in which v plays no part; it serves as an entry when a list of records
        // is filled to its maximum count.
        if (kind == "record") return json::object();
        // Cast so that the JSON holds an integer and not a float. long long also has room for the
        // values one past either end of int that the range test produces.
        if (kind == "int") return json(static_cast<long long>(v));
        return json(v);
    }
    // All components get the same value, so all are out of range together, and the first is the
    // one the error is expected to name.
    suffix = "/0";
    return json(std::vector<double>(n, v));
}

// A field and how to put a value of it into a one-object scene.
struct Site {
    // Type and field name joined by a dot, such as "Terrain.layers"; used as the trace text and
    // for the lookup of required fields.
    std::string label;
    // Points into the registry, so a Site must not outlive the world that owns it.
    const FieldInfo* field;
    std::function<json(const json&)> component;  // the component holding the field set to the value
    std::string pointer;                         // of the field in that scene
};

// Every field with a range or count of its own: the component types' own fields, and the fields of
// the records the game's content bounds, each reached through the component that holds it.
std::vector<Site> boundedSites(const engine::Registry& reg) {
    std::vector<Site> sites;
    for (const engine::TypeInfo* t : reg.types()) {
        // A type without a create function cannot be made from a scene's component list, so there
        // is no way to feed its fields a value.
        if (!t->create) continue;
        for (const FieldInfo& f : t->fields) {
            if (!hasOwnLimits(f.limits)) continue;
            // Copied into strings of their own because the lambda below captures them by value and
            // is called long after this loop has ended.
            std::string type = t->name, name = f.name;
            sites.push_back({type + "." + name, &f,
                             [type, name](const json& v) {
                                 return json{{"type", type}, {name, v}};
                             },
                             "/0/components/0/" + name});
        }
    }
    // Describes how to reach a record that cannot stand in a scene by itself. wrap nests one key
    // and value inside the component, and prefix is the JSON pointer of that same nesting, so the
    // two must change together. For key TaskAmount in Levels, wrap gives {"ChallangeMode":
    // [{"TaskAmount": v}]} and the pointer ends in ChallangeMode/0/TaskAmount.
    struct Holder {
        std::type_index record;
        std::string type;
        // In these lambdas the brace depth decides the JSON: {{k, v}} is an object, and one more
        // pair of braces makes it an array with that object as its entry.
        std::function<json(const std::string&, const json&)> wrap;
        std::string prefix;
    };
    const Holder holders[] = {
        {typeid(Levels), "LevelManager",
         [](const std::string& k, const json& v) {
             return json{{"ChallangeMode", {{{k, v}}}}};
         },
         "ChallangeMode/0/"},
        {typeid(OpenWoldClass), "MissionController",
         [](const std::string& k, const json& v) {
             return json{{"ThisMission", {{k, v}}}};
         },
         "ThisMission/"},
        {typeid(engine::MeshBlendShape), "MeshFilter",
         [](const std::string& k, const json& v) {
             return json{{"blendShapes", {{{k, v}}}}};
         },
         "blendShapes/0/"},
        {typeid(engine::MeshPart), "MeshFilter",
         [](const std::string& k, const json& v) {
             return json{{"parts", {{{k, v}}}}};
         },
         "parts/0/"},
        {typeid(engine::AnimLayer), "AnimationController",
         [](const std::string& k, const json& v) {
             return json{{"layers", {{{k, v}}}}};
         },
         "layers/0/"},
        {typeid(engine::AnimState), "AnimationController",
         [](const std::string& k, const json& v) {
             return json{{"layers", {{{"states", {{{k, v}}}}}}}};
         },
         "layers/0/states/0/"},
        {typeid(engine::AnimTransition), "AnimationController",
         [](const std::string& k, const json& v) {
             return json{{"layers", {{{"transitions", {{{k, v}}}}}}}};
         },
         "layers/0/transitions/0/"},
    };
    for (const Holder& h : holders) {
        // A record missing from the registry is reported as a failure and then skipped, so the
        // remaining holders are still covered.
        const engine::RecordInfo* r = reg.record(h.record);
        if (!r) ADD_FAILURE() << "record not registered: " << h.type << " " << h.prefix;
        if (!r) continue;
        for (const FieldInfo& f : r->fields) {
            if (!hasOwnLimits(f.limits)) continue;
            std::string name = f.name;
            // holders is local to this function, so the lambda stored in the Site needs its own
            // copies of wrap and type.
            auto wrap = h.wrap;
            std::string type = h.type;
            sites.push_back({r->name + "." + name, &f,
                             [wrap, type, name](const json& v) {
                                 // wrap builds the nested value without a type; the key is added
                                 // here so that the loader knows which component to create.
                                 json c = wrap(name, v);
                                 c["type"] = type;
                                 return c;
                             },
                             "/0/components/0/" + h.prefix + name});
        }
    }
    return sites;
}

// What loading a one-object scene holding `component` gives: the error, or none.
std::optional<engine::AssetError> load(engine::Runtime& rt, TempDir& assets, const json& component) {
    // Counts across all calls, giving scenes/case0.json, scenes/case1.json and so on, so that no
    // call reuses the path of an earlier one in the same process.
    static int n = 0;
    const std::string file = "scenes/case" + std::to_string(n++) + ".json";
    assets.write(file, json::array({{{"name", "X"}, {"components", json::array({component})}}}).dump());
    engine::Staging st;
    engine::SceneLoader loader(rt, rt.assets());
    // The steps run in this order and && stops at the first that fails, so the error returned
    // below belongs to that step. An empty optional means that all three succeeded.
    if (loader.beginScene(file, st) && loader.buildSceneRoots(st, 0, loader.sceneRootCount(st)) &&
        loader.finishScene(st))
        return std::nullopt;
    return loader.error();
}

TEST(BoundedContent, EveryRangeRefusesAValueJustPastEitherEndWithItsPointer) {
    TempDir assets;
    TestWorld w(assets.path());
    // A field that lost its limits would drop out of this list and go untested without a sound.
    // The names required below guard against that for the fields that matter most. The list keeps
    // pointers into w's registry, so w has to stay alive.
    const std::vector<Site> sites = boundedSites(w.registry());
    // The fields whose size or count decides how much a load builds are among them.
    for (const char* must : {"Terrain.heightmapResolution", "Terrain.alphamapResolution", "Terrain.layers",
                             "MeshFilter.segments", "MeshFilter.divisions", "ParticleSystem.emissionRate",
                             "ParticleSystem.maxParticles", "ParticleSystem.burst", "TrailRenderer.maxPoints",
                             "MeshCollider.vertices", "HeightFieldCollider.heights",
                             "MeshBlendShape.deltaVertices", "Levels.TaskAmount", "MeshFilter.profile",
                             "MeshFilter.path", "MeshFilter.parts", "MeshPart.profile"})
        EXPECT_TRUE(std::any_of(sites.begin(), sites.end(), [&](const Site& s) { return s.label == must; }))
            << must << " has no range of its own";

    for (const Site& s : sites) {
        SCOPED_TRACE(s.label);
        const FieldLimits& l = s.field->limits;
        // The codec's description is the text that valueOf takes apart to build a value of the
        // right shape.
        const std::string kind = s.field->codec->describe();
        // Integers step past a bound by 1, while other numbers step to the nearest double beyond
        // it.
        const bool whole = kind == "int" || kind == "list of int";
        // Fields whose only limit is a count skip this part and are handled by the list check
        // further down.
        if (s.field->codec->numeric() && (l.min != FieldLimits{}.min || l.max != FieldLimits{}.max)) {
            const double inf = std::numeric_limits<double>::infinity();
            // For an integer maximum of 128 this gives 129; for a floating maximum of 1 it gives
            // the next double, about 1.0000000000000002. Testing so close shows that the limit is
            // exact and not merely somewhere near.
            const double pastMax = whole ? l.max + 1 : std::nextafter(l.max, inf);
            const double pastMin = whole ? l.min - 1 : std::nextafter(l.min, -inf);
            // Both ends belong to the range, so the bounds themselves have to load.
            for (double atBound : {l.min, l.max}) {
                std::string suffix;
                auto err = load(w.rt(), assets, s.component(valueOf(kind, atBound, suffix)));
                EXPECT_FALSE(err.has_value()) << atBound << " is inside: " << (err ? err->str() : "");
            }
            for (double past : {pastMin, pastMax}) {
                std::string suffix;
                auto err = load(w.rt(), assets, s.component(valueOf(kind, past, suffix)));
                // Fatal, because the lines below dereference the optional. In a gtest body this
                // also ends the loop, so later sites are not tried.
                ASSERT_TRUE(err) << past << " was taken";
                // The pointer must reach the number itself: for a vector field it ends in "/0",
                // the first component.
                EXPECT_EQ(err->pointer, s.pointer + suffix);
                // Past an int's own range the value is no int at all.
                const bool pastInt = whole && (past < std::numeric_limits<int>::min() ||
                                               past > std::numeric_limits<int>::max());
                // With a maximum of 2147483647 the value tried is 2147483648, which fails as a
                // type before the field's range is looked at, so a different reason is expected.
                EXPECT_NE(err->reason.find(pastInt ? "expected an int" : "outside this field's range"),
                          std::string::npos)
                    << err->str();
            }
        }
        // Separate from the number check above, since one list may limit both its entries and
        // their count.
        if (s.field->codec->list() && l.maxCount != FieldLimits{}.maxCount) {
            std::string suffix;
            // valueOf returns a list with one entry, and [0] takes that entry out. Its numbers are
            // 0, or the minimum when that is higher, so a refusal below is about the count and not
            // about a value.
            json one = valueOf(kind, std::max(l.min, 0.0), suffix)[0];
            // Exactly maxCount entries must load; the call after it tries one more.
            auto full = load(w.rt(), assets, s.component(json(std::vector<json>(l.maxCount, one))));
            EXPECT_FALSE(full.has_value()) << (full ? full->str() : "");
            auto err = load(w.rt(), assets, s.component(json(std::vector<json>(l.maxCount + 1, one))));
            ASSERT_TRUE(err) << l.maxCount + 1 << " entries were taken";
            // The error names the list itself and carries no index, because no single entry is at
            // fault.
            EXPECT_EQ(err->pointer, s.pointer);
            EXPECT_NE(err->reason.find("this field holds at most " + std::to_string(l.maxCount)),
                      std::string::npos)
                << err->str();
        }
    }
}

// The limit a type's field declares, read from the registry.
const FieldLimits& limitsOf(const engine::Registry& reg, const char* type, const char* field) {
    // The result refers into the registry, so it is valid as long as that lives. An unknown type
    // or field throws, which fails the test instead of quietly going on with default limits.
    const engine::TypeInfo* t = reg.find(type);
    const FieldInfo* f = t ? t->field(field) : nullptr;
    if (!f) throw std::runtime_error(std::string("no field ") + type + "." + field);
    return f->limits;
}

TEST(BoundedContent, ASceneWithTheHeaviestFieldsAtTheirCeilingsLoadsAndRunsHeadless) {
    TempDir assets;
    TestWorld w(assets.path());
    const engine::Registry& reg = w.registry();
    // Ceilings are read from the registry and not written out here, so the scene follows when a
    // type's declared limits change.
    auto top = [&](const char* type, const char* field) { return limitsOf(reg, type, field).max; };
    auto most = [&](const char* type, const char* field) { return limitsOf(reg, type, field).maxCount; };
    const int res = static_cast<int>(top("Terrain", "heightmapResolution"));
    const int particles = static_cast<int>(top("ParticleSystem", "maxParticles"));

    json scene = json::array();
    // Appends one root object to the scene. The object count further down relies on each root
    // being an entry of this array.
    auto object = [&](const std::string& name, json components) {
        scene.push_back({{"name", name}, {"components", std::move(components)}});
    };
    object("Ground", {{{"type", "Terrain"},
                       {"heightmapResolution", res},
                       {"alphamapResolution", top("Terrain", "alphamapResolution")},
                       {"layers", std::vector<json>(most("Terrain", "layers"), {{"color", "#806040"}})}},
                      {{"type", "HeightFieldCollider"}}});
    for (const char* shape : {"cylinder", "sphere", "cone", "heap", "roundedBox"})
        object(shape,
               {{{"type", "MeshFilter"}, {"primitive", shape}, {"segments", top("MeshFilter", "segments")}},
                {{"type", "MeshRenderer"}}});
    object("plane",
           {{{"type", "MeshFilter"}, {"primitive", "plane"}, {"divisions", top("MeshFilter", "divisions")}},
            {{"type", "MeshRenderer"}}});
    // Generated shapes as long as their lists go, at as many segments as the vertex ceiling lets them.
    {
        json path = json::array(), profile = json::array();
        // Each point lies 0.1 higher than the one before, so no two neighbours coincide however
        // long the path is.
        for (size_t i = 0; i < most("MeshFilter", "path"); ++i)
            path.push_back({std::sin(0.05 * static_cast<double>(i)), 0.1 * static_cast<double>(i), 0});
        // The first number of each pair swings between 0.5 and 1.5 and stays clear of zero, while
        // the second rises steadily.
        for (size_t i = 0; i < most("MeshFilter", "profile"); ++i)
            profile.push_back(
                {1 + 0.5 * std::sin(0.2 * static_cast<double>(i)), 0.01 * static_cast<double>(i)});
        // The segment count is a fixed number here and for the lathe, not the field's own maximum:
        // with lists this long the vertex ceiling is reached first.
        object("tube", {{{"type", "MeshFilter"},
                         {"primitive", "tube"},
                         {"path", path},
                         {"radius", 0.1},
                         {"segments", 64}},
                        {{"type", "MeshRenderer"}}});
        object("lathe",
               {{{"type", "MeshFilter"}, {"primitive", "lathe"}, {"profile", profile}, {"segments", 127}},
                {{"type", "MeshRenderer"}}});
    }
    object("Sparks", {{{"type", "ParticleSystem"},
                       {"maxParticles", particles},
                       {"burst", top("ParticleSystem", "burst")},
                       {"emissionRate", top("ParticleSystem", "emissionRate")},
                       {"startLifetime", top("ParticleSystem", "startLifetime")},
                       {"duration", top("ParticleSystem", "duration")}},
                      {{"type", "TrailRenderer"},
                       {"maxPoints", top("TrailRenderer", "maxPoints")},
                       {"time", top("TrailRenderer", "time")}}});
    // The long lists come from templates of their own, each file within the content file size.
    std::vector<json> vertices, heights(most("HeightFieldCollider", "heights"), 0.5);
    // Lays the points out on a 256 by 256 grid: i = 300 gives (44, 1, 0). Small whole numbers also
    // keep the JSON short, which counts because the file size is limited too.
    for (size_t i = 0; i < most("MeshCollider", "vertices"); ++i)
        vertices.push_back({static_cast<int>(i % 256), static_cast<int>(i / 256 % 256), 0});
    std::vector<int> indices(most("MeshCollider", "indices"));
    // The remainder keeps each index below the number of vertices, whatever the two ceilings are.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i % vertices.size());
    // The cast drops any fraction, so side times side equals the number of heights when that
    // ceiling is a square number.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(heights.size())));
    const engine::RecordInfo* blend = reg.record(typeid(engine::MeshBlendShape));
    // Fatal, since the next line reads through the pointer.
    ASSERT_NE(blend, nullptr);
    const size_t deltas = blend->field("deltaVertices")->limits.maxCount;
    // Each pair is a template's path below templates/ without its extension, and the body of that
    // file.
    const std::pair<const char*, json> templates[] = {
        {"big/mesh_collider",
         {{"name", "Rocks"},
          {"components", {{{"type", "MeshCollider"}, {"vertices", vertices}, {"indices", indices}}}}}},
        {"big/height_field",
         {{"name", "Field"},
          {"components",
           {{{"type", "HeightFieldCollider"},
             {"heights", heights},
             {"samplesX", side},
             {"samplesZ", side}}}}}},
        {"big/blend",
         {{"name", "Morph"},
          {"components",
           {{{"type", "MeshFilter"},
             {"primitive", "box"},
             {"blendShapes",
              {{{"name", "Dent"}, {"deltaVertices", std::vector<json>(deltas, {0, 0, 0})}}}}}}}}},
    };
    for (const auto& [path, body] : templates) {
        const std::string text = body.dump();
        // Checked here so that a template over the size limit fails with its own name, not later
        // as a load error that hides the cause.
        ASSERT_LE(text.size(), engine::AssetStore::kMaxFileBytes) << path;
        assets.write(std::string("templates/") + path + ".json", text);
        // The root holds nothing but the reference, and still counts as one object.
        scene.push_back({{"template", path}});
    }
    // And as many objects as one load may build: each root (a template's too) is one, the crowd one more.
    const size_t children = engine::SceneLoader::kMaxObjects - scene.size() - 1;
    // Parentheses are needed: with braces, nlohmann::json could take the vector as one element and
    // wrap it in another array.
    json crowd(std::vector<json>(children, json::object()));
    scene.push_back({{"name", "Crowd"}, {"children", crowd}});
    assets.write("scenes/build.json", R"({"scenes": ["Heavy"]})");
    assets.write("scenes/Heavy.json", scene.dump());
    std::string checked;
    // The standalone checker reads the same files first, in its own process, so that it and the
    // game are held to the same limits.
    EXPECT_EQ(
        testing_support::runCommand(std::string(GW_BIN_DIR) + "/check-assets " + assets.path(), checked), 0)
        << checked;

    w.attachGame();
    ASSERT_TRUE(w.rt().loadBuildList());
    // Fatal, because the checks below look up objects that exist only once the scene has loaded.
    ASSERT_TRUE(w.rt().loadScene("Heavy")) << (w.rt().lastError() ? w.rt().lastError()->str() : "");
    w.frames(3);
    // What the ceilings allow is what was built, and it ran.
    auto* ground = w.rt().find("Ground");
    ASSERT_NE(ground, nullptr);
    // The cast applies to the first factor, so the product is computed as size_t and not as int.
    EXPECT_EQ(ground->getComponent<engine::Terrain>()->heights().size(), static_cast<size_t>(res) * res);
    auto* sparks = w.rt().find("Sparks");
    ASSERT_NE(sparks, nullptr);
    // The burst, the emission rate and the lifetime are at their ceilings as well, so after three
    // frames the count is expected to stand exactly at maxParticles.
    EXPECT_EQ(sparks->getComponent<engine::ParticleSystem>()->particleCount(), particles);
    // A component might log a problem and carry on, which neither the load result nor the counts
    // would show.
    for (const auto& line : w.logs().lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

    // One object more than a load may build is refused, naming it.
    scene.back()["children"].push_back(json::object());
    assets.write("scenes/Heavy.json", scene.dump());
    std::string out;
    EXPECT_EQ(testing_support::runCommand(std::string(GW_BIN_DIR) + "/check-assets " + assets.path(), out),
              1);
    // Indices start at zero, so the old number of children is the index of the added one, and
    // scene.size() - 1, here 13, is the index of Crowd.
    EXPECT_NE(out.find("scenes/Heavy.json: /" + std::to_string(scene.size() - 1) + "/children/" +
                       std::to_string(children) + ": more than " +
                       std::to_string(engine::SceneLoader::kMaxObjects) + " objects in one load"),
              std::string::npos)
        << out;
}

// A number literal past what a double holds stops nothing by aborting: content and scripts are refused
// with their line, and the configuration and the player's saves are read as broken, as text that is no
// JSON is.
TEST(BoundedContent, ANumberNoDoubleHoldsIsALineNeverAnAbort) {
    TempDir dir;
    // The data string carries its own option name and leading space, so it can be appended to a
    // command as it is. Its folder lies beside the assets, not among them.
    const std::string bin = std::string(GW_BIN_DIR) + "/", data = " --data-dir " + dir.path() + "/data";
    dir.write("assets/scenes/build.json", R"({"scenes": ["S"]})");
    // The largest double is about 1.8e308, so 1e400 is valid JSON grammar that no double can
    // represent.
    dir.write("assets/scenes/S.json", R"([{"name": "X", "transform": {"position": [1e400, 0.8, 0]}}])");
    const std::string script = dir.write("script.json", R"({"steps": [{"wait": 1e400}]})");
    const std::string config = dir.write("config.json", R"({"maxFps": 1e400})");
    // A saved record in a data folder of its own, read by the last case alone.
    dir.write("saved/DataBase", R"({"_Data": {"Coins": 1e400}})");
    const std::string game = bin + "groundworks --headless --assets ";
    // One command, its expected status and a fragment of its output. Bad content, scripts and
    // configuration end the game with 2 and the checker with 1, while a damaged save is reported
    // and the game still runs to a normal end with 0.
    struct Case {
        std::string what, command;
        int status;
        std::string line;
    } cases[] = {
        {"a scene", game + dir.path() + "/assets --scene S --frames 1" + data, 2,
         "scenes/S.json: /0/transform/position/0: the number 1e400 is out of range"},
        {"the same scene checked", bin + "check-assets " + dir.path() + "/assets", 1,
         "scenes/S.json: /0/transform/position/0: the number 1e400 is out of range"},
        {"a script", game + testing_support::realAssets() + " --script " + script + data, 2,
         script + ": /steps/0/wait: the number 1e400 is out of range"},
        {"the configuration", game + testing_support::realAssets() + " --frames 1 --config " + config + data,
         2, config + ": /maxFps: the number 1e400 is out of range"},
        {"the settings record",
         game + testing_support::realAssets() + " --frames 5 --data-dir " + dir.path() + "/saved", 0,
         "is damaged (not valid JSON)"},
    };
    // The last case names the folder with the damaged record itself, which is why it does not
    // append the shared data string as the other game runs do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(testing_support::runCommand(c.command, out), c.status) << out;  // -1 for an abort
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

}  // namespace

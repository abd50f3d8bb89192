// The asset checker finds flat surfaces that lie in one plane where they overlap (the ground would
// flicker), within one file and across what a level shows together, and checks what each slot of the
// level catalogue names.
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

namespace {

// A flat surface at (x, y, z), turned about Y; a plane or, with a height, a box slab.
std::string surface(const char* name, float x, float y, float z, float yaw = 0, float w = 4, float d = 4,
                    float h = 0) {
    const std::string mesh =
        h > 0 ? R"("primitive": "box", "size": [)" + std::to_string(w) + ", " + std::to_string(h) + ", " +
                    std::to_string(d) + "]"
              : R"("primitive": "plane", "size": [)" + std::to_string(w) + ", 1, " + std::to_string(d) + "]";
    return R"({"name": ")" + std::string(name) + R"(", "transform": {"position": [)" + std::to_string(x) +
           ", " + std::to_string(y) + ", " + std::to_string(z) + R"(], "rotation": [0, )" +
           std::to_string(yaw) + R"(, 0]}, "components": [{"type": "MeshFilter", )" + mesh +
           R"(}, {"type": "MeshRenderer", "material": "flat"}]})";
}

// The same slab with its edges chamfered.
std::string chamfered(std::string slab) {
    const std::string box = R"("primitive": "box")";
    return slab.replace(slab.find(box), box.size(), R"("primitive": "chamferBox", "chamfer": 0.02)");
}

struct Assets {
    testing_support::TempDir dir;
    Assets() {
        dir.write("materials/flat.json", R"({"color": "#808080"})");
        dir.write("scenes/build.json", R"({"scenes": ["Play"]})");
    }
    int check(std::string& out) {
        return testing_support::runCommand(std::string(GW_BIN_DIR) + "/check-assets " + dir.path(), out);
    }
};

TEST(CheckAssets, FlatSurfacesInOnePlaneWhereTheyOverlapAreRefused) {
    struct Case {
        const char* what;
        std::string second;  // beside a 4 m plane at the origin, at y 0.01
        bool refused;
    };
    const Case cases[] = {
        {"the same height, overlapping", surface("B", 2, 0.01f, 1), true},
        {"turned across it", surface("B", 1, 0.01f, 1, 45), true},
        {"a slab whose top meets it", surface("B", 1, -0.04f, 0, 0, 3, 3, 0.1f), true},
        {"a chamfered slab whose top meets it", chamfered(surface("B", 1, -0.04f, 0, 0, 3, 3, 0.1f)), true},
        {"lifted 3 mm", surface("B", 2, 0.013f, 1), false},
        {"edge to edge", surface("B", 4, 0.01f, 0), false},
        {"a tall box's top", surface("B", 1, -1.99f, 0, 0, 3, 3, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assets a;
        a.dir.write("scenes/Play.json", "[" + surface("A", 0, 0.01f, 0) + ", " + c.second + "]");
        std::string out;
        EXPECT_EQ(a.check(out), c.refused ? 1 : 0) << out;
        EXPECT_EQ(out.find("scenes/Play.json: A and B lie in one plane at y 0.010") != std::string::npos,
                  c.refused)
            << out;
    }
}

// A catalogue of one level over throwaway templates: a plot with ground, a cart that drives, a crate.
struct Catalogue : Assets {
    Catalogue() {
        dir.write("templates/plot.json", R"({"name": "Plot", "children": [)" + surface("Dirt", 0, 0, 0) +
                                             R"(, {"name": "Collider", "tag": "ground", "components": [
                {"type": "BoxCollider", "size": [4, 1, 4], "center": [0, -0.5, 0]}]}]})");
        dir.write("templates/cart.json", R"({"name": "Cart", "components": [{"type": "RigidBody"},
                {"type": "VehicleController"}]})");
        dir.write("templates/crate.json",
                  R"({"name": "Crate", "children": [)" + surface("Pad", 1, 0, 1) + "]}");
        dir.write("templates/site.json", R"({"name": "Site"})");
    }
    std::string scene(const std::string& env, const std::string& level, const std::string& vehicle) {
        return R"([{"name": "LevelManager", "components": [{"type": "LevelManager", "ChallangeMode": [
            {"Number": 1, "TaskAmount": 1, "EnvPrefabs": [)" +
               env + R"(], "LevelPrefabPath": [)" + level + R"(], "VehicalPrefabs": [)" + vehicle + "]}]}]}]";
    }
};

TEST(CheckAssets, EveryTemplateTheCatalogueNamesIsThereAndFitsItsSlot) {
    struct Case {
        const char* what;
        std::string env, level, vehicle;
        const char* says;  // "" for a clean check
    };
    const Case cases[] = {
        {"a sound level", R"("plot")", R"("site")", R"("cart")", ""},
        {"an empty entry", R"("plot")", R"("site")", R"("")",
         "scenes/Play.json: LevelManager ChallangeMode/0/VehicalPrefabs/0: names no template"},
        {"a machine slot naming a prop", R"("plot")", R"("site")", R"("crate")",
         "ChallangeMode/0/VehicalPrefabs/0: 'crate' is no machine: it holds no vehicle controller"},
        {"an environment without ground", R"("site")", R"("site")", R"("cart")",
         "ChallangeMode/0/EnvPrefabs/0: 'site' is no environment: it holds no ground collider"},
        {"a level slot naming the machine", R"("plot")", R"("cart")", R"("cart")",
         "ChallangeMode/0/LevelPrefabPath/0: 'cart' is a machine, not a level's objects"},
        // Each file is sound alone; spawned together the crate's pad lies on the plot's dirt.
        {"surfaces from two templates in one plane", R"("plot")", R"("crate")", R"("cart")",
         "ChallangeMode/0: plot:Plot/Dirt and crate:Crate/Pad lie in one plane at y 0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Catalogue a;
        a.dir.write("scenes/Play.json", a.scene(c.env, c.level, c.vehicle));
        std::string out;
        EXPECT_EQ(a.check(out), *c.says ? 1 : 0) << out;
        if (*c.says) {
            EXPECT_NE(out.find(c.says), std::string::npos) << out;
        }
    }
}

}  // namespace

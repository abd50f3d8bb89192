// Shaped parts made from content numbers: each shape is closed and faces out, has the vertices it
// promised, gives the same mesh every time, is refused with its pointer when content cannot build it,
// and identical descriptions share one mesh (so they instance).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_gen.hpp"
#include "engine/render/renderer.hpp"
#include "tests/engine/render/render3d_fixture.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::ShapeSpec;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

constexpr float kPi = 3.14159265f;

// Whether every edge (vertices welded by position) is met by exactly one triangle running each way: a
// closed surface wound one way all over. Empty when it is; else the first edge that is not.
std::string openEdge(const engine::Mesh& m) {
    auto key = [&](uint32_t i) {
        const Vec3 p = m.vertices()[i] * 1e4f;
        return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    };
    using K = std::tuple<long, long, long>;
    std::map<std::pair<K, K>, int> edges;
    const auto t = m.triangles(0);
    for (size_t i = 0; i < t.size(); i += 3)
        for (int e = 0; e < 3; ++e) ++edges[{key(t[i + e]), key(t[i + (e + 1) % 3])}];
    for (const auto& [edge, n] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (n != 1 || back == edges.end() || back->second != 1)
            return "edge from (" + std::to_string(std::get<0>(edge.first)) + "," +
                   std::to_string(std::get<1>(edge.first)) + "," + std::to_string(std::get<2>(edge.first)) +
                   ") used " + std::to_string(n) + " times one way";
    }
    return {};
}

// The volume enclosed, positive when the triangles face out (their normals' way).
double volume(const engine::Mesh& m) {
    double v = 0;
    const auto t = m.triangles(0);
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vec3 a = m.vertices()[t[i]], b = m.vertices()[t[i + 1]], c = m.vertices()[t[i + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

ShapeSpec shape(std::string primitive) {
    ShapeSpec s;
    s.primitive = std::move(primitive);
    return s;
}

std::vector<Vec2> circle(float r, int n, Vec2 at = Vec2(0)) {
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        p.push_back(at + r * Vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

struct SolidCase {
    const char* name;
    ShapeSpec spec;
    double volume;     // the shape's true volume
    double tolerance;  // share of it the facets may miss by
    bool convex;       // normals then point away from the centre everywhere
};

std::vector<SolidCase> solids() {
    std::vector<SolidCase> c;
    ShapeSpec s = shape("chamferBox");
    s.size = {2, 1, 3};
    s.chamfer = 0.1f;
    // A box less half of each edge's c-by-c prism between the corner cubes, and of each corner cube all
    // but the tetrahedron under its triangle.
    const double ch = 0.1, edges = 4 * (2 - 2 * ch + 1 - 2 * ch + 3 - 2 * ch) * ch * ch / 2;
    c.push_back({"chamferBox", s, 6 - edges - 8 * (ch * ch * ch - ch * ch * ch / 6), 1e-4, true});
    s.chamfer = 0;
    c.push_back({"chamferBox without chamfer", s, 6, 1e-5, true});
    s = shape("taper");
    s.size = {2, 1, 2};
    s.topSize = {1, 1};
    s.topOffset = {0.3f, -0.2f};  // sheared, the volume of a frustum all the same
    c.push_back({"taper", s, 1.0 / 3 * (4 + 1 + 2), 1e-4, true});
    s = shape("extrude");
    s.profile = {{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}};  // an L, clockwise-free
    s.depth = 1;
    c.push_back({"extrude, non-convex", s, 1.75, 1e-5, false});
    s.chamfer = 0.1f;
    // The chamfer cuts along the outline (perimeter 8, 45 degree bevels both sides) and the L's inner
    // corner gives a little back: within a few per cent of the plain one less the bevels.
    c.push_back({"extrude, chamfered", s, 1.75 - 8 * 0.01, 0.02, false});
    std::reverse(s.profile.begin(), s.profile.end());
    c.push_back({"extrude, wound the other way", s, 1.75 - 8 * 0.01, 0.02, false});
    s = shape("lathe");
    s.segments = 64;
    s.profile = {{0, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0, 0.5f}};  // a drum closed on the axis
    c.push_back({"lathe, solid", s, kPi * 1 * 1 * 1, 0.005, true});
    std::reverse(s.profile.begin(), s.profile.end());
    c.push_back({"lathe, profile written downwards", s, kPi, 0.005, true});
    s.profile = circle(0.25f, 24, {1, 0});
    s.profile.push_back(s.profile.front());  // a ring closed on itself: a tyre's section
    c.push_back({"lathe, torus", s, 2 * kPi * 1 * kPi * 0.25 * 0.25, 0.02, false});
    s = shape("tube");
    s.radius = 0.1f;
    s.segments = 32;
    s.path = {{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 1, 2}};  // two square bends
    c.push_back({"tube, round with mitred bends", s, kPi * 0.01 * 4, 0.01, false});
    s.path = {{0, 0, 0}, {0, 1, 1}, {0, 0, 2}, {0, -1, 1}};  // a diamond loop
    s.closed = true;
    s.profile = {{-0.2f, -0.05f}, {0.2f, -0.05f}, {0.2f, 0.05f}, {-0.2f, 0.05f}};
    c.push_back({"tube, closed loop of a flat profile", s, 0.04 * 4 * std::sqrt(2.0), 0.01, false});
    return c;
}

TEST(MeshGen, EveryShapeIsClosedFacesOutAndHasTheVerticesItPromised) {
    for (const SolidCase& c : solids()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(engine::meshgen::check(c.spec).has_value()) << engine::meshgen::check(c.spec)->reason;
        engine::MeshPtr m = engine::meshgen::build(c.spec);
        ASSERT_TRUE(m);
        EXPECT_EQ(static_cast<size_t>(m->vertexCount()), engine::meshgen::vertexCount(c.spec));
        EXPECT_EQ(openEdge(*m), "");
        EXPECT_NEAR(volume(*m), c.volume, c.volume * c.tolerance);
        const auto& t = m->triangles(0);
        const Vec3 centre = m->bounds().center();
        for (size_t i = 0; i < t.size(); i += 3) {
            const Vec3 a = m->vertices()[t[i]], b = m->vertices()[t[i + 1]], d = m->vertices()[t[i + 2]];
            const Vec3 face = glm::normalize(glm::cross(b - a, d - a));
            for (int k = 0; k < 3; ++k) {
                const Vec3 n = m->normals()[t[i + k]];
                ASSERT_NEAR(glm::length(n), 1, 1e-4);
                // Smoothed normals lean off the face, never past its side.
                ASSERT_GT(glm::dot(n, face), 0.2f) << "triangle " << i / 3;
            }
            if (c.convex) {
                ASSERT_GT(glm::dot(face, (a + b + d) / 3.0f - centre), 0) << "triangle " << i / 3;
            }
        }
        for (const Vec2 uv : m->uv()) ASSERT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
        EXPECT_TRUE(m->metricUv);
        // The same description, the same mesh, to the bit.
        engine::MeshPtr again = engine::meshgen::build(c.spec);
        EXPECT_EQ(again->vertices(), m->vertices());
        EXPECT_EQ(again->normals(), m->normals());
        EXPECT_EQ(again->triangles(0), m->triangles(0));
    }
}

TEST(MeshGen, ProfileCornersAreSmoothWhereTheyTurnGentlyAndCreasedWhereSharp) {
    // A lathe of a square section (sharp corners) against a 32-gon (gentle): the square's side normals
    // are the faces' own, the round one's are radial.
    ShapeSpec s = shape("lathe");
    s.segments = 16;
    s.profile = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    engine::MeshPtr square = engine::meshgen::build(s);
    for (size_t i = 0; i < square->vertices().size(); ++i) {
        const Vec3 p = square->vertices()[i], n = square->normals()[i];
        const bool side = std::abs(n.y) < 1e-4f;
        ASSERT_TRUE(side || std::abs(std::abs(n.y) - 1) < 1e-4f) << "a corner normal leans: " << n.y;
        if (side) {
            ASSERT_NEAR(glm::dot(n, glm::normalize(Vec3(p.x, 0, p.z))), 1, 1e-4);
        }
    }
    s.profile = circle(0.3f, 32, {1, 0});
    s.profile.push_back(s.profile.front());
    engine::MeshPtr ring = engine::meshgen::build(s);
    for (size_t i = 0; i < ring->vertices().size(); ++i) {
        const Vec3 p = ring->vertices()[i];
        const Vec3 axisPoint = glm::normalize(Vec3(p.x, 0, p.z));  // the section's centre at radius 1
        ASSERT_NEAR(glm::dot(ring->normals()[i], glm::normalize(p - axisPoint)), 1, 1e-3) << i;
    }
}

TEST(MeshGen, PartsMergeIntoOneMeshPlacedTurnedAndMirrored) {
    ShapeSpec none;
    engine::MeshPart a, b;
    static_cast<ShapeSpec&>(a) = shape("chamferBox");
    a.size = {1, 1, 1};
    a.chamfer = 0.1f;
    a.position = {2, 0, 0};
    static_cast<ShapeSpec&>(b) = a;
    b.position = {-2, 0, 0};
    b.rotation = {0, 90, 0};
    b.scale = {-1, 1, 2};    // mirrored and stretched: still faces out
    engine::MeshPart empty;  // no primitive: adds nothing
    engine::MeshPtr m = engine::meshgen::build(none, {a, empty, b});
    ASSERT_TRUE(m);
    const engine::MeshPtr one = engine::meshgen::build(a);
    EXPECT_EQ(m->vertexCount(), 2 * one->vertexCount());
    EXPECT_EQ(m->subMeshCount(), 1);
    EXPECT_EQ(openEdge(*m), "");
    EXPECT_NEAR(volume(*m), volume(*one) * 3, 1e-3);
    // b's z, doubled and then turned onto x, reaches from -1 to -3.
    EXPECT_NEAR(m->bounds().min.x, -3.0f, 1e-4);
    EXPECT_NEAR(m->bounds().max.x, 2.5f, 1e-4);
    EXPECT_NEAR(m->bounds().max.z, 0.5f, 1e-4);
    for (const Vec3& n : m->normals()) ASSERT_NEAR(glm::length(n), 1, 1e-4);
}

TEST(MeshGen, TriangulatesSimplePolygonsAndRefusesOthers) {
    std::vector<uint32_t> tris;
    const std::vector<Vec2> comb = {{0, 0}, {4, 0}, {4, 2}, {3, 2},    {3, 1},   {2, 1},
                                    {2, 2}, {1, 2}, {1, 1}, {0.5f, 1}, {0, 1.5f}};
    ASSERT_TRUE(engine::meshgen::triangulate(comb, tris));
    EXPECT_EQ(tris.size(), (comb.size() - 2) * 3);
    double area = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vec2 a = comb[tris[i]], b = comb[tris[i + 1]], c = comb[tris[i + 2]];
        const double twice = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        EXPECT_GT(twice, 0) << "triangle " << i / 3 << " is wound against the polygon";
        area += twice / 2;
    }
    EXPECT_NEAR(area, 4 + 1 + 1 + 0.125, 1e-5);  // the strip, two teeth and the corner's triangle
    EXPECT_FALSE(engine::meshgen::triangulate({{0, 0}, {1, 1}, {2, 2}}, tris));  // no area
}

// Content a MeshFilter cannot build is refused as it loads, at the field at fault.
TEST(MeshGen, ContentThatCannotBeBuiltIsRefusedWithItsPointer) {
    testing_support::TempDir assets;
    testing_support::TestWorld w(assets.path());
    std::vector<json> turnsBack = {{0, 0, 0}, {0, 0, 1}, {0, 0.05, 0}};
    json many = json::array();
    for (int i = 0; i < 256; ++i) many.push_back({1 + 0.01 * i, i * 0.01});
    json sixtyFive = json::array();
    for (int i = 0; i < 65; ++i) sixtyFive.push_back({{"primitive", "box"}});
    struct Case {
        json component;
        std::string pointer, reason;
    };
    const Case cases[] = {
        {{{"primitive", "chamferbox"}}, "/primitive", "unknown primitive 'chamferbox'"},
        {{{"primitive", "chamferBox"}, {"size", {1, 0.4, 1}}, {"chamfer", 0.3}},
         "/chamfer",
         "more than half"},
        {{{"primitive", "extrude"}, {"profile", {{0, 0}, {1, 0}}}}, "/profile", "at least 3 points"},
        {{{"primitive", "extrude"}, {"profile", {{0, 0}, {2, 2}, {2, 0}, {0, 1}}}},
         "/profile",
         "crosses itself"},
        {{{"primitive", "extrude"}, {"profile", {{0, 0}, {1, 0}, {1, 1}}}, {"depth", 0}}, "/depth", "depth"},
        {{{"primitive", "extrude"}, {"profile", {{0, 0}, {1, 0}, {1, 0.1}, {0, 0.1}}}, {"chamfer", 0.08}},
         "/chamfer",
         "too wide"},
        {{{"primitive", "lathe"}, {"profile", {{0.5, 0}, {-0.1, 1}}}}, "/profile/1", "below 0"},
        {{{"primitive", "lathe"}, {"profile", many}, {"segments", 256}}, "/primitive", "more than 65536"},
        {{{"primitive", "tube"}, {"path", {{0, 0, 0}}}}, "/path", "at least 2 path points"},
        {{{"primitive", "tube"}, {"path", turnsBack}}, "/path/1", "turns back"},
        {{{"primitive", "tube"}, {"path", {{0, 0, 0}, {0, 0, 1}}}, {"radius", 0}}, "/radius", "radius"},
        {{{"parts", {{{"primitive", "box"}}, {{"primitive", "taper"}, {"topSize", {0, 0}}}}}},
         "/parts/1/topSize",
         "top"},
        {{{"parts", sixtyFive}}, "/parts", "at most 64"},
    };
    int n = 0;
    for (const Case& c : cases) {
        json comp = c.component;
        comp["type"] = "MeshFilter";
        SCOPED_TRACE(comp.dump());
        const std::string file = "scenes/bad" + std::to_string(n++) + ".json";
        assets.write(file, json::array({{{"name", "X"}, {"components", {comp}}}}).dump());
        engine::Staging st;
        engine::SceneLoader loader(w.rt(), w.rt().assets());
        const bool loaded = loader.beginScene(file, st) &&
                            loader.buildSceneRoots(st, 0, loader.sceneRootCount(st)) &&
                            loader.finishScene(st);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loader.error().file, file);
        EXPECT_EQ(loader.error().pointer, "/0/components/0" + c.pointer);
        EXPECT_NE(loader.error().reason.find(c.reason), std::string::npos) << loader.error().str();
    }
}

TEST(MeshGen, IdenticalDescriptionsShareOneMeshAndDrawAsOneInstancedDraw) {
    render3d_test::SceneWorld w;
    auto* cam = w.rt().createObject("Cam");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 1, -10});
    cam->addComponent<engine::Camera>();
    auto paint = std::make_shared<engine::Material>();
    std::vector<engine::MeshFilter*> filters;
    for (int i = 0; i < 4; ++i) {
        auto* o = w.rt().createObject("Tyre" + std::to_string(i));
        o->transform().setPosition({static_cast<float>(i) * 2 - 3, 0, 0});
        auto* f = o->addComponent<engine::MeshFilter>();
        f->primitive = "lathe";
        f->segments = 24;
        f->profile = circle(0.2f, 12, {0.5f, 0});
        f->profile.push_back(f->profile.front());
        if (i == 3) f->profile[1].x += 0.05f;  // a different tyre
        o->addComponent<engine::MeshRenderer>()->setSharedMaterial(paint);
        filters.push_back(f);
    }
    EXPECT_EQ(filters[0]->sharedMesh(), filters[1]->sharedMesh());
    EXPECT_EQ(filters[0]->sharedMesh(), filters[2]->sharedMesh());
    EXPECT_NE(filters[0]->sharedMesh(), filters[3]->sharedMesh());
    // Moving, so they stay out of the still scenery's batches: the three alike are one draw.
    for (int f = 0; f < 3; ++f) {
        for (auto* m : filters) m->transform().translate(Vec3(0, 0.01f, 0), engine::Space::World);
        w.world.step();
    }
    int draws = 0;
    uint32_t instances = 0;
    for (const auto& d : w.backend().sceneView(0).opaque)
        if (d.material == paint.get()) {
            ++draws;
            instances += d.instanceCount;
        }
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(instances, 4u);
}

}  // namespace

// Meshes: procedural shapes, run-time editing, sub-meshes, blend shapes, shared and own copies, OBJ.
#include <gtest/gtest.h>

#include "engine/anim/blend_shape_weights.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/obj_loader.hpp"
#include "engine/render/renderer.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::Mesh;
using engine::MeshPtr;
using engine::Vec2;
using engine::Vec3;
namespace prim = engine::primitives;

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct Shape {
    const char* name;
    MeshPtr mesh;
    Vec3 size;       // expected bounds
    bool flatFaced;  // recalculated normals equal the generated ones
};

// The shapes lay their uv out in metres, so a material's textureScale is tiles per metre. On flat
// faces every edge is as long in uv as in space; the scene shader scales a face's uv by the object's
// scale along two axes it picks from the normal (up: x and z, sideways along x: z and y, else x and y),
// so the axis-aligned faces must use exactly those.
TEST(Primitives, UvAreMetresAlongTheFaces) {
    const std::pair<const char*, MeshPtr> axisAligned[] = {{"box", prim::box({2, 1, 3})},
                                                           {"plane", prim::plane({4, 6}, 3)}};
    for (auto& [name, mesh] : axisAligned) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(mesh->metricUv);
        const auto& t = mesh->triangles(0);
        const auto &v = mesh->vertices(), &n = mesh->normals();
        const auto& uv = mesh->uv();
        for (size_t i = 0; i < t.size(); i += 3) {
            Vec3 an = glm::abs(n[t[i]]);
            int uAxis = 0, vAxis = 1;
            if (an.y >= an.x && an.y >= an.z)
                vAxis = 2;
            else if (an.x >= an.z)
                uAxis = 2;
            for (int e = 0; e < 3; ++e) {
                uint32_t a = t[i + e], b = t[i + (e + 1) % 3];
                EXPECT_NEAR(std::abs(uv[b].x - uv[a].x), std::abs(v[b][uAxis] - v[a][uAxis]), 1e-5f);
                EXPECT_NEAR(std::abs(uv[b].y - uv[a].y), std::abs(v[b][vAxis] - v[a][vAxis]), 1e-5f);
            }
        }
    }
    // Slopes and round sides: edges as long in uv as in space (a side's chord is a little shorter than
    // its arc).
    const std::pair<const char*, MeshPtr> others[] = {{"wedge", prim::wedge({1, 2, 4})},
                                                      {"cylinder", prim::cylinder(0.5f, 2, 16)}};
    for (auto& [name, mesh] : others) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(mesh->metricUv);
        const auto& t = mesh->triangles(0);
        const auto& v = mesh->vertices();
        const auto& uv = mesh->uv();
        for (size_t i = 0; i < t.size(); i += 3)
            for (int e = 0; e < 3; ++e) {
                uint32_t a = t[i + e], b = t[i + (e + 1) % 3];
                float space = glm::length(v[b] - v[a]);
                EXPECT_NEAR(glm::length(uv[b] - uv[a]), space, space * 0.01f + 1e-5f);
            }
    }
    // A cylinder's side goes once round: u reaches its circumference, v its height.
    auto c = prim::cylinder(0.5f, 2, 16);
    float maxU = 0, maxV = 0;
    for (const Vec2& p : c->uv()) maxU = std::max(maxU, p.x), maxV = std::max(maxV, p.y);
    EXPECT_NEAR(maxU, 3.14159f, 1e-3f);
    EXPECT_NEAR(maxV, 2.0f, 1e-5f);
    // A quad shows its whole image whatever its size: sprites and particles.
    auto q = prim::quad({3, 2});
    EXPECT_FALSE(q->metricUv);
    for (const Vec2& p : q->uv()) EXPECT_TRUE((p.x == 0 || p.x == 1) && (p.y == 0 || p.y == 1));
}

TEST(Primitives, WindingNormalsAndSizesAgree) {
    const Shape shapes[] = {
        {"box", prim::box({2, 1, 3}), {2, 1, 3}, true},
        {"wedge", prim::wedge({1, 2, 4}), {1, 2, 4}, true},
        {"plane", prim::plane({4, 6}, 3), {4, 0, 6}, true},
        {"quad", prim::quad({2, 1}), {2, 1, 0}, true},
        {"cylinder", prim::cylinder(0.5f, 2, 16), {1, 2, 1}, false},
        {"cone", prim::cone(1, 2, 16), {2, 2, 2}, false},
        {"sphere", prim::sphere(1, 16, 12), {2, 2, 2}, false},
        {"roundedBox", prim::roundedBox({2, 1, 1}, 0.25f, 3), {2, 1, 1}, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const Mesh& m = *s.mesh;
        ASSERT_GT(m.triangleCount(), 0);
        ASSERT_EQ(m.normals().size(), m.vertices().size());
        ASSERT_EQ(m.uv().size(), m.vertices().size());
        expectNear(m.bounds().size(), s.size, 1e-3f);
        // Every triangle is clockwise seen from the side its vertex normals face.
        const auto& t = m.triangles(0);
        const auto& v = m.vertices();
        const auto& n = m.normals();
        for (size_t i = 0; i < t.size(); i += 3) {
            Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            if (glm::length(face) < 1e-9f) continue;  // degenerate slivers at poles
            ASSERT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0) << "triangle " << i / 3;
        }
        if (s.flatFaced) {
            Mesh copy(m);
            copy.recalculateNormals();
            for (size_t i = 0; i < n.size(); ++i) expectNear(copy.normals()[i], n[i]);
        }
    }
}

TEST(MeshEditing, ChannelsAndSubMeshesRoundTrip) {
    Mesh m;
    m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    ASSERT_TRUE(m.setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    ASSERT_TRUE(m.setTriangles({0, 1, 2}, 0));
    ASSERT_TRUE(m.setTriangles({0, 2, 3}, 1));
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.triangles(1), (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(m.allTriangles().size(), 6u);
    EXPECT_EQ(m.triangleCount(), 2);
    // Clockwise seen from -Z: the normals face the viewer there.
    m.recalculateNormals();
    for (Vec3 n : m.normals()) expectNear(n, {0, 0, -1});

    uint64_t before = m.version();
    // Refused edits change nothing.
    EXPECT_FALSE(m.setTriangles({0, 1}, 0));
    EXPECT_FALSE(m.setTriangles({0, 1, 4}, 0));
    EXPECT_FALSE(m.setTriangles({0, 1, 2}, -1));
    EXPECT_FALSE(m.setNormals({{0, 1, 0}}));
    EXPECT_FALSE(m.setUv({{0, 0}}));
    EXPECT_EQ(m.version(), before);
    EXPECT_EQ(m.triangles(0), (std::vector<uint32_t>{0, 1, 2}));

    // Moving vertices keeps channels of the same length and the bounds follow.
    auto verts = m.vertices();
    for (auto& p : verts) p.z += 2;
    m.setVertices(verts);
    EXPECT_GT(m.version(), before);
    EXPECT_EQ(m.uv()[2], Vec2(1, 1));
    EXPECT_FLOAT_EQ(m.bounds().min.z, 2);
    // A different vertex count drops what no longer fits.
    m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    EXPECT_TRUE(m.uv().empty());
    EXPECT_TRUE(m.normals().empty());
}

TEST(MeshEditing, RangeEditsTellWhatChangedSinceAVersion) {
    auto m = engine::primitives::plane({4, 4}, 3);  // 16 vertices
    ASSERT_EQ(m->vertexCount(), 16);
    const uint64_t v0 = m->version();
    size_t first = 0, end = 0;
    EXPECT_FALSE(m->changedRangeSince(v0, first, end));  // nothing changed yet
    m->editVertices()[5].y = 2;
    m->finishEditRange(5, 6, {{-2, 0, -2}, {0, 2, 0}});
    const uint64_t v1 = m->version();
    m->editVertices()[9].y = -1;
    m->finishEditRange(9, 11, {{0, -1, 0}, {1, 0, 1}});
    EXPECT_TRUE(m->changedRangeSince(v0, first, end));
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(end, 11u);
    EXPECT_TRUE(m->changedRangeSince(v1, first, end));  // one edit behind: that edit alone
    EXPECT_EQ(first, 9u);
    EXPECT_EQ(end, 11u);
    EXPECT_FALSE(m->changedRangeSince(m->version(), first, end));  // up to date
    EXPECT_EQ(m->bounds().max.y, 2);
    EXPECT_EQ(m->bounds().min.y, -1);
    // A whole-mesh change in between: the range no longer tells everything.
    m->finishEdit();
    EXPECT_FALSE(m->changedRangeSince(v1, first, end));
    const uint64_t v2 = m->version();
    m->finishEditRange(14, 99, m->bounds());             // clipped to the vertices
    EXPECT_FALSE(m->changedRangeSince(v1, first, end));  // older than the run of range edits
    EXPECT_TRUE(m->changedRangeSince(v2, first, end));
    EXPECT_EQ(first, 14u);
    EXPECT_EQ(end, 16u);
}

TEST(MeshEditing, BlendShapesApplyByWeight) {
    Mesh m;
    m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    m.setTriangles({0, 2, 1});
    m.recalculateNormals();
    EXPECT_FALSE(m.addBlendShape({"short", {{0, 1, 0}}, {}}));
    ASSERT_TRUE(m.addBlendShape({"lift", {{0, 2, 0}, {0, 0, 0}, {0, 0, 0}}, {}}));
    ASSERT_TRUE(m.addBlendShape({"push", {{0, 0, 0}, {4, 0, 0}, {0, 0, 0}}, {}}));
    EXPECT_EQ(m.blendShapeIndex("push"), 1);
    EXPECT_EQ(m.blendShapeIndex("none"), -1);
    std::vector<Vec3> v, n;
    m.applyBlendShapes({50, 25}, v, n);
    expectNear(v[0], {0, 1, 0});
    expectNear(v[1], {2, 0, 0});
    expectNear(v[2], {0, 0, 1});
    // The base is untouched.
    expectNear(m.vertices()[0], {0, 0, 0});
}

TEST(MeshEditing, SkinnedRendererFollowsTheWeights) {
    render3d_test::SceneWorld w;
    auto* o = w.rt().createObject("Blob");
    auto* f = o->addComponent<engine::MeshFilter>();
    auto base = prim::box({1, 1, 1});
    std::vector<Vec3> up(base->vertices().size(), Vec3(0, 1, 0));
    ASSERT_TRUE(base->addBlendShape({"up", up, {}}));
    f->setSharedMesh(base);
    auto* weights = o->addComponent<engine::BlendShapeWeights>();
    auto* r = o->addComponent<engine::SkinnedMeshRenderer>();
    weights->setWeight(0, 100);
    r->refresh();
    EXPECT_NEAR(r->deformed().bounds().min.y, 0.5f, 1e-5f);
    // Drawing refreshes it when the weights change.
    auto* cam = w.rt().createObject("Cam");
    cam->transform().setPosition({0, 0, -5});
    cam->addComponent<engine::Camera>();
    weights->setWeight(0, 50);
    w.world.step();
    EXPECT_NEAR(r->deformed().bounds().min.y, 0.0f, 1e-5f);
    EXPECT_EQ(r->deformed().triangleCount(), base->triangleCount());
}

TEST(MeshFilter, IdenticalPrimitivesShareAMeshUntilOneAsksForItsOwn) {
    render3d_test::SceneWorld w;
    auto make = [&](const char* name) {
        auto* f = w.rt().createObject(name)->addComponent<engine::MeshFilter>();
        f->primitive = "box";
        f->size = {2, 1, 1};
        return f;
    };
    auto* a = make("A");
    auto* b = make("B");
    ASSERT_TRUE(a->sharedMesh());
    EXPECT_EQ(a->sharedMesh(), b->sharedMesh());
    MeshPtr own = a->mesh();
    EXPECT_NE(own, b->sharedMesh());
    EXPECT_EQ(a->mesh(), own);  // asked twice, still one copy
    auto verts = own->vertices();
    verts[0].y = 10;
    own->setVertices(verts);
    EXPECT_FLOAT_EQ(b->sharedMesh()->bounds().max.y, 0.5f);
    EXPECT_FLOAT_EQ(a->sharedMesh()->bounds().max.y, 10.0f);
}

// A renderer keeps its object's mesh filter between frames; it must notice the filter going and a new
// one coming, and a clone must draw its own. The object moves every frame, so it is drawn by itself
// (scenery that keeps still is merged into batches) and its draw is its filter's draw mesh.
TEST(MeshFilter, TheRendererFollowsItsObjectsFilter) {
    render3d_test::SceneWorld w;
    auto* cam = w.rt().createObject("Cam");
    cam->transform().setPosition({0, 0, -5});
    cam->addComponent<engine::Camera>();
    auto* o = w.rt().createObject("Thing");
    auto* f = o->addComponent<engine::MeshFilter>();
    f->primitive = "box";
    o->addComponent<engine::MeshRenderer>();
    float x = 0;
    auto drawn = [&]() -> const Mesh* {
        for (int i = 0; i < 2; ++i) {  // a destruction is done by the end of the first
            o->transform().setPosition({x += 0.01f, 0, 0});
            w.world.step();
        }
        const auto& v = w.backend().sceneView(0);
        return v.opaque.size() == 1 ? v.opaque[0].mesh : nullptr;
    };
    auto drawMesh = [](engine::MeshFilter* filter) {
        engine::Vec3 scale;
        return filter->drawMesh(scale);
    };
    EXPECT_EQ(drawn(), drawMesh(f));

    auto* copy = w.rt().instantiate(*o);
    copy->transform().setPosition({1, 0, 0});
    copy->getComponent<engine::MeshFilter>()->setSharedMesh(prim::cone(0.5f, 1));
    w.world.step();
    EXPECT_EQ(w.backend().sceneView(0).opaque.size(), 2u);  // the box and the clone's cone
    w.rt().destroy(copy);

    w.rt().destroy(f);
    EXPECT_EQ(drawn(), nullptr);
    auto* g = o->addComponent<engine::MeshFilter>();
    g->primitive = "sphere";
    EXPECT_EQ(drawn(), drawMesh(g));
}

TEST(ObjLoader, ReadsFacesSubMeshesAndRejectsBadIndices) {
    std::string err;
    auto m = engine::parseObj(R"(# a quad in two materials
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
usemtl a
f 1/1 2/2 3/3
usemtl b
f -4/-4 -2/-2 -1/-1
)",
                              err);
    ASSERT_TRUE(m) << err;
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->vertexCount(), 4);
    // x is mirrored into left-handed space; the quad faces +Z in the file and still does here.
    expectNear(m->vertices()[1], {-1, 0, 0});
    for (Vec3 n : m->normals()) expectNear(n, {0, 0, 1});
    EXPECT_FLOAT_EQ(m->uv()[2].y, 0.0f);  // v flipped: our v = 0 is the image's top row

    const char* bad[] = {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "v 0 0\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n",
                         "# nothing\n"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(engine::parseObj(text, err));
        EXPECT_FALSE(err.empty());
    }
}

}  // namespace

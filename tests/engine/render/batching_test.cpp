// Drawing less: shapes of every size as one instanced draw, still scenery merged per material into
// batches on a grid, the shadow pass merged by mesh, and the opaque order kept between frames.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::Vec3;

struct World : render3d_test::SceneWorld {
    World() {
        auto* cam = rt().createObject("Cam");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 1, -10});
        cam->addComponent<engine::Camera>()->farClipPlane = 500;
        auto* sun = rt().createObject("Sun");
        sun->transform().setEulerAngles({60, 0, 0});
        sun->addComponent<engine::Light>();
    }
    engine::MeshRenderer* shape(const char* primitive, Vec3 size, Vec3 at, const engine::MaterialPtr& m) {
        auto* o = rt().createObject(primitive);
        o->transform().setPosition(at);
        auto* f = o->addComponent<engine::MeshFilter>();
        f->primitive = primitive;
        f->size = size;
        f->radius = size.x;
        f->height = size.y;
        auto* r = o->addComponent<engine::MeshRenderer>();
        r->setSharedMaterial(m);
        return r;
    }
    const engine::SceneView& view() { return backend().sceneView(0); }
    // The view's draws with this material, and how many instances they hold.
    int draws(const engine::Material* m, uint32_t* instances = nullptr) {
        int n = 0;
        if (instances) *instances = 0;
        for (const auto& d : view().opaque)
            if (d.material == m) {
                ++n;
                if (instances) *instances += d.instanceCount;
            }
        return n;
    }
    const engine::SceneDraw* batchOf(const engine::Material* m) {
        for (const auto& d : view().opaque)
            if (d.material == m && d.mesh->name == "Scenery") return &d;
        return nullptr;
    }
    void settle() { world.frames(static_cast<int>(engine::SceneRenderer::kSettleFrames) + 2); }
};

engine::MaterialPtr paint(float r) {
    auto m = std::make_shared<engine::Material>();
    m->color = {r, 0.5f, 0.2f, 1};
    return m;
}

TEST(Batching, ShapesOfEverySizeAreOneInstancedDraw) {
    World w;
    auto m = paint(1);
    std::vector<engine::MeshRenderer*> moving;
    for (int i = 0; i < 4; ++i)
        moving.push_back(
            w.shape("box", Vec3(1.0f + static_cast<float>(i), 0.5f, 2), Vec3(i * 3 - 4, 0, 0), m));
    auto* cyl = w.shape("cylinder", Vec3(0.5f, 2, 0), Vec3(0, 0, 4), m);
    moving.push_back(cyl);
    // Moving every frame, they stay out of the batches.
    for (int f = 0; f < 3; ++f) {
        for (auto* r : moving) r->transform().translate(Vec3(0, 0.01f, 0), engine::Space::World);
        w.world.step();
    }
    uint32_t instances = 0;
    EXPECT_EQ(w.draws(m.get(), &instances), 2);  // every box, and the cylinder
    EXPECT_EQ(instances, 5u);
    // The shadow pass draws the same two meshes.
    EXPECT_EQ(w.view().shadowCasters.size(), 2u);
    // A unit shape posed at its size: its bounds in the world are the sized shape's.
    for (const auto& d : w.view().opaque) {
        const engine::Mat4& model = w.view().instances[d.firstInstance];
        const Vec3 size = Vec3(model * engine::Vec4(d.mesh->bounds().max, 1)) -
                          Vec3(model * engine::Vec4(d.mesh->bounds().min, 1));
        auto* f = (d.mesh->name == "Box" ? moving[0] : cyl)->object().getComponent<engine::MeshFilter>();
        EXPECT_NEAR(glm::length(size - f->sharedMesh()->bounds().size()), 0, 1e-4) << d.mesh->name;
    }
    // A shape edited in place is drawn as what it has become.
    auto* f = moving[0]->object().getComponent<engine::MeshFilter>();
    auto verts = f->sharedMesh()->vertices();
    verts[0].y += 1;
    f->sharedMesh()->setVertices(verts);
    Vec3 scale;
    EXPECT_EQ(f->drawMesh(scale), f->sharedMesh().get());
    EXPECT_EQ(scale, Vec3(1));
}

// What a batch holds is what its members would have drawn: positions in the world and uv in metres
// along each face (the shader scales a unit shape's by its pose; the batch has that done already).
TEST(Batching, ABatchHoldsItsMembersAsTheyWouldBeDrawn) {
    World w;
    auto m = paint(1);
    struct Case {
        const char* primitive;
        Vec3 size, scale, euler;
    };
    const Case cases[] = {{"box", {2, 1, 3}, {1, 1, 1}, {0, 30, 0}},
                          {"box", {1, 1, 1}, {2, 0.5f, 1.5f}, {10, 0, 20}},
                          {"cylinder", {0.5f, 2, 0}, {1, 1.5f, 1}, {0, 45, 0}},
                          {"plane", {4, 0, 2}, {1, 1, 1}, {0, 0, 0}},
                          {"roundedBox", {2, 1, 1}, {1, 1, 1}, {0, 90, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primitive);
        auto* r = w.shape(c.primitive, c.size, {0, 0, 0}, m);
        r->transform().setLocalScale(c.scale);
        r->transform().setEulerAngles(c.euler);
        w.settle();
        const engine::SceneDraw* d = w.batchOf(m.get());
        ASSERT_TRUE(d);
        const engine::Mesh& batch = *d->mesh;
        const engine::Mesh& own = *r->object().getComponent<engine::MeshFilter>()->sharedMesh();
        ASSERT_EQ(batch.vertexCount(), own.vertexCount());
        EXPECT_EQ(batch.triangles(0), own.triangles(0));
        EXPECT_FALSE(batch.metricUv);
        const engine::Mat4& model = r->transform().localToWorld();
        for (size_t i = 0; i < own.vertices().size(); ++i) {
            const Vec3 p = Vec3(model * engine::Vec4(own.vertices()[i], 1));
            ASSERT_NEAR(glm::length(batch.vertices()[i] - p), 0, 1e-4) << i;
            const Vec3 an = glm::abs(own.normals()[i]);
            const Vec3 s = c.scale;
            const engine::Vec2 k = an.y >= an.x && an.y >= an.z ? engine::Vec2(s.x, s.z)
                                   : an.x >= an.z               ? engine::Vec2(s.z, s.y)
                                                                : engine::Vec2(s.x, s.y);
            ASSERT_NEAR(glm::length(batch.uv()[i] - own.uv()[i] * k), 0, 1e-4) << i;
        }
        w.rt().destroy(&r->object());
        w.world.step();
    }
}

TEST(Batching, StillSceneryJoinsABatchAndLeavesItWhenMovedOrHidden) {
    World w;
    auto grey = paint(0.5f), red = paint(1);
    std::vector<engine::MeshRenderer*> rs;
    for (int i = 0; i < 3; ++i)
        rs.push_back(w.shape("box", Vec3(1, 1 + static_cast<float>(i), 1), Vec3(i * 2 - 2, 0, 0), grey));
    rs.push_back(w.shape("cylinder", Vec3(0.5f, 1, 0), Vec3(0, 0, 3), grey));
    auto* other = w.shape("box", Vec3(1), Vec3(3, 0, 3), red);
    w.settle();
    // One material, one batch for the four; another material, a batch of its own.
    EXPECT_EQ(w.scene->batchCount(), 2u);
    EXPECT_EQ(w.scene->batchedRenderers(), 5u);
    ASSERT_EQ(w.draws(grey.get()), 1);
    ASSERT_TRUE(w.batchOf(grey.get()));
    const int four = w.batchOf(grey.get())->mesh->triangleCount();
    EXPECT_EQ(four,
              3 * 12 + rs[3]->object().getComponent<engine::MeshFilter>()->sharedMesh()->triangleCount());
    EXPECT_TRUE(w.batchOf(red.get()));
    EXPECT_NE(w.batchOf(red.get())->mesh, w.batchOf(grey.get())->mesh);
    // The shadow pass draws the still casters as one mesh.
    ASSERT_EQ(w.view().shadowCasters.size(), 1u);
    EXPECT_EQ(w.view().shadowCasters[0].mesh->triangleCount(), four + 12);

    // Moved: it leaves the batch and is drawn by itself, where it now is.
    rs[0]->transform().setPosition({-2, 1, 0});
    w.world.step();
    uint32_t instances = 0;
    EXPECT_EQ(w.draws(grey.get(), &instances), 2);
    EXPECT_EQ(instances, 2u);  // the batch and the moved box
    EXPECT_EQ(w.batchOf(grey.get())->mesh->triangleCount(), four - 12);
    EXPECT_EQ(w.scene->batchedRenderers(), 4u);
    // Kept still again, it is taken back in, but only after twice the wait of the first time.
    w.world.frames(static_cast<int>(engine::SceneRenderer::kSettleFrames) + 1);
    EXPECT_EQ(w.scene->batchedRenderers(), 4u);
    w.world.frames(static_cast<int>(engine::SceneRenderer::kSettleFrames));
    EXPECT_EQ(w.scene->batchedRenderers(), 5u);
    EXPECT_EQ(w.draws(grey.get()), 1);
    EXPECT_EQ(w.batchOf(grey.get())->mesh->triangleCount(), four);

    // Hidden, disabled or with another look: out of the batch and not drawn with it.
    rs[1]->object().setActive(false);
    rs[2]->setEnabled(false);
    w.world.step();
    EXPECT_EQ(w.batchOf(grey.get())->mesh->triangleCount(), four - 24);
    EXPECT_EQ(w.draws(grey.get()), 1);
    auto own = rs[3]->material();
    own->color = {0, 0, 1, 1};
    w.world.step();
    EXPECT_EQ(w.batchOf(grey.get())->mesh->triangleCount(), 12);
    EXPECT_EQ(w.draws(own.get()), 1);
    // A copy that still looks alike is drawn in the same batch.
    auto alike = other->material();
    w.world.step();
    EXPECT_EQ(w.draws(red.get()) + w.draws(alike.get()), 1);
    alike->color = {0, 1, 0, 1};
    w.world.step();
    EXPECT_EQ(w.draws(alike.get()), 1);
    EXPECT_EQ(w.draws(red.get()), 0);  // its batch is empty: the copy was its material's only user
    EXPECT_EQ(w.scene->batchedRenderers(), 1u);
}

// The batches stand on a grid: a cell the camera cannot see, nor be shaded from, is skipped whole.
TEST(Batching, CellsOutOfViewAreNotDrawn) {
    World w;
    auto m = paint(1);
    const float cell = engine::SceneRenderer::kBatchCell;
    engine::Camera::main(w.rt())->farClipPlane = 4 * cell;
    w.shape("box", Vec3(1), Vec3(0, 0, 5), m);
    auto* behind = w.shape("box", Vec3(1), Vec3(0, 0, -3 * cell), m);
    auto* ahead = w.shape("box", Vec3(1), Vec3(0, 0, 3 * cell), m);
    w.settle();
    EXPECT_EQ(w.scene->batchCount(), 3u);
    EXPECT_EQ(w.draws(m.get()), 2);  // the near one and the one far ahead, not the one behind
    EXPECT_EQ(w.scene->cellsSeen(), 2u);
    for (const auto& d : w.view().opaque) {
        const float z = d.mesh->bounds().center().z;
        EXPECT_TRUE(std::abs(z - 5) < 1 || std::abs(z - 3 * cell) < 1) << z;
    }
    // The camera turns round: now the one behind is drawn and the one ahead is not.
    engine::Camera::main(w.rt())->transform().setEulerAngles({0, 180, 0});
    w.world.step();
    for (const auto& d : w.view().opaque) EXPECT_LT(d.mesh->bounds().center().z, 1) << "drew the cell ahead";
    EXPECT_EQ(w.scene->cellsSeen(), 2u);  // behind, and the near one, close enough to shade the view
    (void)behind;
    (void)ahead;
}

TEST(Batching, TheOpaqueOrderIsSortedOnlyWhenWhatIsDrawnChanges) {
    World w;
    auto a = paint(0.2f), b = paint(0.8f);
    auto* moving = w.shape("sphere", Vec3(0.5f), Vec3(0, 0, 0), a);
    w.shape("box", Vec3(1), Vec3(2, 0, 0), b);
    w.shape("cylinder", Vec3(0.5f, 1, 0), Vec3(-2, 0, 0), b);
    auto frame = [&] {
        moving->transform().translate(Vec3(0.001f, 0, 0), engine::Space::World);
        w.world.step();
    };
    for (int i = 0; i < 10; ++i) frame();
    const uint64_t sorts = w.scene->opaqueSorts();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(w.scene->opaqueSorts(), sorts);  // only a pose moved
    w.shape("box", Vec3(2), Vec3(0, 0, 2), a);
    frame();
    EXPECT_GT(w.scene->opaqueSorts(), sorts);
    // The order it keeps still merges what is alike: the new box joins the sphere's material run.
    const auto& v = w.view();
    for (size_t i = 1; i < v.opaque.size(); ++i)
        EXPECT_FALSE(v.opaque[i].material == v.opaque[i - 1].material &&
                     v.opaque[i].mesh == v.opaque[i - 1].mesh);
}

}  // namespace

namespace {

// Copies made together take their room in a batch as they are made: joining it one after another, as
// they come into view or settle, never moves the batch's storage (a move is a new allocation).
TEST(Batching, CopiesMadeTogetherJoinTheirBatchWithoutMovingItsStorage) {
    World w;
    auto grey = paint(0.5f);
    engine::MeshRenderer* proto = w.shape("box", Vec3(1), Vec3(0), grey);
    proto->object().setActive(false);
    std::vector<engine::SceneObject*> copies;
    for (int i = 0; i < 6; ++i) {
        copies.push_back(w.rt().instantiate(proto->object(), Vec3(static_cast<float>(i) * 2 - 5, 0, 0),
                                            engine::Quat(1, 0, 0, 0)));
    }
    const void* storage = nullptr;
    const void* indices = nullptr;
    for (size_t i = 0; i < copies.size(); ++i) {
        copies[i]->setActive(true);
        w.settle();
        ASSERT_EQ(w.scene->batchedRenderers(), i + 1);
        const engine::SceneDraw* b = w.batchOf(grey.get());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->mesh->triangleCount(), static_cast<int>(12 * (i + 1)));
        if (i == 0) {
            storage = b->mesh->vertices().data();
            indices = b->mesh->triangles(0).data();
        }
        EXPECT_EQ(b->mesh->vertices().data(), storage) << "after " << i + 1 << " joined";
        EXPECT_EQ(b->mesh->triangles(0).data(), indices) << "after " << i + 1 << " joined";
    }
}

}  // namespace

// The scene pass on the null backend: materials from content, per-renderer copies, the enabled flag,
// batching, the sun and its shadow, sky, ambient and fog.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/render/blob_shadow.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::Vec3;
using testing_support::TempDir;

// Assets with one scene: a camera looking at three boxes sharing a material, a sun and an environment.
struct Scene {
    TempDir assets;
    Scene() {
        assets.write("scenes/build.json", R"({"scenes": ["S"]})");
        assets.write("materials/paint.json",
                     R"({"color": "#FF8000", "mainTexture": "textures/none.png", "textureOffset": [0.25, 0],
                         "textureScale": [2, 3], "emission": "#101010"})");
        assets.write("materials/sky.json",
                     R"({"color": "#2040A0", "gradient": true, "horizonColor": "#C0D0E0"})");
        assets.write("materials/broken.json", R"({"colour": "#FF0000"})");
        std::string boxes;
        for (int i = 0; i < 3; ++i)
            boxes += R"(, {"name": "Box)" + std::to_string(i) + R"(", "transform": {"position": [)" +
                     std::to_string(i * 2 - 2) + R"(, 0, 0]}, "components": [
                {"type": "MeshFilter", "primitive": "box"}, {"type": "MeshRenderer", "material": "paint"}]})";
        assets.write("scenes/S.json", R"([
            {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 1, -10]},
             "components": [{"type": "Camera", "farClipPlane": 200}]},
            {"name": "Sun", "transform": {"rotation": [60, 0, 0]},
             "components": [{"type": "Light", "intensity": 1.5}]},
            {"name": "Env", "components": [{"type": "Environment", "ambientSkyColor": "#336699",
              "skyMaterial": "sky", "fog": true, "fogStartFraction": 0.25}]})" +
                                          boxes + "]");
    }
};

TEST(Materials, LoadFromContentAndReportBrokenFiles) {
    Scene s;
    render3d_test::SceneWorld w(s.assets.path());
    auto& lib = w.scene->materials();
    auto m = lib.load(w.rt(), "paint");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->color, (engine::Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(m->textureOffset, engine::Vec2(0.25f, 0));
    EXPECT_EQ(m->textureScale, engine::Vec2(2, 3));
    EXPECT_EQ(lib.load(w.rt(), "paint"), m);  // loaded once
    EXPECT_FALSE(lib.load(w.rt(), "broken"));
    EXPECT_TRUE(w.world.logs().contains("materials/broken.json: /colour: unknown key"));
    EXPECT_FALSE(lib.load(w.rt(), "missing"));
    EXPECT_TRUE(w.world.logs().contains("materials/missing.json"));
}

TEST(Materials, ARenderersOwnCopyLeavesItsSiblingsAlone) {
    Scene s;
    render3d_test::SceneWorld w(s.assets.path());
    ASSERT_TRUE(w.rt().loadScene("S"));
    auto* a = w.rt().find("Box0")->getComponent<engine::MeshRenderer>();
    auto* b = w.rt().find("Box1")->getComponent<engine::MeshRenderer>();
    ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial());
    auto own = a->material();
    own->textureOffset = {0.5f, 0.75f};
    own->color = {0, 1, 0, 1};
    EXPECT_EQ(a->material(), own);
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(b->sharedMaterial()->textureOffset, engine::Vec2(0.25f, 0));
    EXPECT_EQ(b->sharedMaterial()->color.g, 128 / 255.0f);
    w.world.step();
    // What was drawn: the copy in its own draw, the two siblings batched on the shared one.
    const auto& v = w.backend().sceneView(0);
    ASSERT_EQ(v.opaque.size(), 2u);
    int seenOwn = 0, seenShared = 0;
    for (const auto& d : v.opaque) {
        if (d.material == own.get()) {
            ++seenOwn;
            EXPECT_EQ(d.instanceCount, 1u);
            EXPECT_EQ(d.material->textureOffset, engine::Vec2(0.5f, 0.75f));
        } else {
            ++seenShared;
            EXPECT_EQ(d.instanceCount, 2u);
        }
    }
    EXPECT_EQ(seenOwn, 1);
    EXPECT_EQ(seenShared, 1);
    // A clone of the object takes a copy of the copy: changing one does not change the other.
    auto* c = w.rt().instantiate(a->object())->getComponent<engine::MeshRenderer>();
    EXPECT_EQ(c->sharedMaterial()->textureOffset, engine::Vec2(0.5f, 0.75f));
    a->material()->textureOffset = {0, 0};
    EXPECT_EQ(c->sharedMaterial()->textureOffset, engine::Vec2(0.5f, 0.75f));
}

TEST(ScenePass, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    Scene s;
    render3d_test::SceneWorld w(s.assets.path());
    ASSERT_TRUE(w.rt().loadScene("S"));
    auto instances = [&] {
        w.world.step();
        uint32_t n = 0;
        for (const auto& d : w.backend().sceneView(0).opaque) n += d.instanceCount;
        return n;
    };
    EXPECT_EQ(instances(), 3u);
    w.rt().find("Box0")->getComponent<engine::MeshRenderer>()->setEnabled(false);
    EXPECT_EQ(instances(), 2u);
    w.rt().find("Box1")->setActive(false);
    EXPECT_EQ(instances(), 1u);
    w.rt().find("Box0")->getComponent<engine::MeshRenderer>()->setEnabled(true);
    EXPECT_EQ(instances(), 2u);
    // Something behind the camera is culled.
    w.rt().find("Box2")->transform().setPosition({0, 0, -30});
    EXPECT_EQ(instances(), 1u);
}

TEST(ScenePass, ManyIdenticalObjectsAreOneDrawCall) {
    Scene s;
    render3d_test::SceneWorld w(s.assets.path());
    ASSERT_TRUE(w.rt().loadScene("S"));
    auto* proto = w.rt().find("Box0");
    for (int i = 0; i < 200; ++i) {
        auto* c = w.rt().instantiate(*proto);
        c->transform().setPosition({static_cast<float>(i % 20) - 10, static_cast<float>(i / 20), 5});
    }
    w.world.step();
    const auto& v = w.backend().sceneView(0);
    ASSERT_EQ(v.opaque.size(), 1u);
    EXPECT_EQ(v.opaque[0].instanceCount, 203u);
    // One call for the view, one for the shadow map.
    EXPECT_EQ(w.render->stats().drawCalls, 2);
    EXPECT_EQ(w.render->stats().triangles, 2 * 203 * 12);
}

TEST(ScenePass, SunSkyAmbientAndFogReachTheBackend) {
    Scene s;
    render3d_test::SceneWorld w(s.assets.path());
    ASSERT_TRUE(w.rt().loadScene("S"));
    w.world.step();
    const auto* v = &w.backend().sceneView(0);
    EXPECT_TRUE(v->hasSun);
    EXPECT_TRUE(v->shadows);
    EXPECT_FLOAT_EQ(v->sunIntensity, 1.5f);
    // Pitch 60 from +Z: down and forward.
    EXPECT_NEAR(v->sunDirection.y, -std::sin(glm::radians(60.0f)), 1e-5);
    EXPECT_NEAR(v->sunDirection.z, std::cos(glm::radians(60.0f)), 1e-5);
    EXPECT_EQ(v->ambient, (engine::Color{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}));
    EXPECT_TRUE(v->skyGradient);
    EXPECT_EQ(v->skyTop, (engine::Color{0x20 / 255.0f, 0x40 / 255.0f, 0xA0 / 255.0f, 1}));
    EXPECT_EQ(v->skyHorizon, (engine::Color{0xC0 / 255.0f, 0xD0 / 255.0f, 0xE0 / 255.0f, 1}));
    EXPECT_TRUE(v->fog);
    EXPECT_FLOAT_EQ(v->fogEnd, 200);
    EXPECT_FLOAT_EQ(v->fogStart, 50);
    // A shorter far plane (a lower quality) pulls the fog in with it.
    engine::Camera::main(w.rt())->farClipPlane = 80;
    // Code may change the look at run time.
    w.scene->settings().ambientSkyColor = {1, 0, 0, 1};
    w.rt().find("Sun")->getComponent<engine::Light>()->shadows = false;
    w.world.step();
    v = &w.backend().sceneView(0);
    EXPECT_FLOAT_EQ(v->fogEnd, 80);
    EXPECT_FLOAT_EQ(v->fogStart, 20);
    EXPECT_EQ(v->ambient, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(v->shadows);
    EXPECT_EQ(w.render->stats().drawCalls, 1);  // the one batch, no shadow pass
    // The shadow map's projection holds every box's centre inside its volume.
    w.rt().find("Sun")->getComponent<engine::Light>()->shadows = true;
    w.world.step();
    v = &w.backend().sceneView(0);
    for (const char* n : {"Box0", "Box1", "Box2"}) {
        engine::Vec4 p = v->lightViewProjection * engine::Vec4(w.rt().find(n)->transform().position(), 1);
        for (int i = 0; i < 3; ++i) EXPECT_LT(std::abs(p[i] / p.w), 1.0f) << n;
    }
}

}  // namespace

namespace {

TEST(ScenePass, BlobShadowsStandInForTheSunsShadowMapWhenTheSettingsAskForThem) {
    Scene s;
    render3d_test::SceneWorld w(s.assets.path());
    ASSERT_TRUE(w.rt().loadScene("S"));
    engine::SceneObject* box = w.rt().find("Box1");
    box->transform().setPosition({3, 2, 1});
    auto* blob = box->addComponent<engine::BlobShadow>();
    blob->size = {2, 5};
    blob->center = {0, -0.5f, 1};
    w.world.step();
    // As Medium and High draw: the sun's map and no blob.
    const engine::SceneView* v = &w.backend().sceneView(0);
    EXPECT_TRUE(v->shadows);
    EXPECT_FALSE(v->vertexLighting);
    EXPECT_TRUE(v->transparent.empty());
    // As Low draws: no shadow map, the light at the vertices, a soft dark patch under the box.
    engine::RenderSettings& rs = w.scene->settings();
    rs.sunShadows = false;
    rs.blobShadows = true;
    rs.vertexLighting = true;
    w.world.step();
    v = &w.backend().sceneView(0);
    EXPECT_FALSE(v->shadows);
    EXPECT_TRUE(v->shadowCasters.empty());
    EXPECT_TRUE(v->vertexLighting);
    ASSERT_EQ(v->transparent.size(), 1u);
    const engine::SceneDraw& d = v->transparent[0];
    EXPECT_EQ(d.instanceCount, 1u);
    EXPECT_TRUE(d.material->transparent);
    EXPECT_TRUE(d.material->unlit);
    EXPECT_EQ(d.material->color.r + d.material->color.g + d.material->color.b, 0.0f);
    EXPECT_GT(d.material->color.a, 0.0f);
    EXPECT_FALSE(d.castShadows);
    // Flat under the box, in its own frame: the patch's corners span the size about the centre.
    const engine::Mat4& m = v->instances[d.firstInstance];
    const engine::Vec3 mid(m * engine::Vec4(0, 0, 0, 1)), corner(m * engine::Vec4(0.5f, 0, 0.5f, 1));
    EXPECT_NEAR(glm::distance(mid, Vec3(3, 1.5f, 2)), 0.0f, 1e-4);
    EXPECT_NEAR(glm::distance(corner, Vec3(4, 1.5f, 4.5f)), 0.0f, 1e-4);
    // The box tilted: the patch tilts with it.
    box->transform().setEulerAngles({0, 0, 20});
    w.world.step();
    v = &w.backend().sceneView(0);
    ASSERT_EQ(v->transparent.size(), 1u);
    const engine::Vec3 up(v->instances[v->transparent[0].firstInstance] * engine::Vec4(0, 1, 0, 0));
    EXPECT_NEAR(glm::dot(up, box->transform().up()), 1.0f, 1e-4);
    // Gone with the component, and with the setting.
    blob->setEnabled(false);
    w.world.step();
    EXPECT_TRUE(w.backend().sceneView(0).transparent.empty());
    blob->setEnabled(true);
    rs.blobShadows = false;
    w.world.step();
    EXPECT_TRUE(w.backend().sceneView(0).transparent.empty());
    EXPECT_EQ(w.scene->blobShadowCount(), 1u);
}

TEST(ScenePass, SoftwareRasterisersAreToldFromGpusByTheirRendererName) {
    struct Case {
        const char* name;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.7, 256 bits)", true},
                 {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
                 {"softpipe", true},
                 {"Gallium 0.4 on SoftPipe", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                 {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7, DRM 3.49)", false},
                 {"", false}};
    for (const Case& c : cases) EXPECT_EQ(engine::isSoftwareRenderer(c.name), c.software) << c.name;
}

}  // namespace

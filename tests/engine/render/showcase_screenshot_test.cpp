// The showcase scene in a real window under Xvfb: the sun lights the machine and the ground, and a
// crate stack's shadow darkens the ground exactly where the sun's rays through the top crate land.
// Pixel positions come from the scene's own camera and sun, worked out headless with the same maths.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/light.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::Vec3;

using testing_support::runCommand;

struct Probe {
    const char* what;
    int x, yFromTop;
};

// Mean of a 3x3 patch, so one aliased edge pixel cannot decide.
Vec3 patchMean(const engine::ImageData& img, const Probe& p) {
    Vec3 sum(0.0f);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const uint8_t* px = img.at(p.x + dx, p.yFromTop + dy);
            sum += Vec3(px[0], px[1], px[2]);
        }
    return sum / 9.0f;
}

float luma(Vec3 c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; }

// Runs the game in a window under Xvfb on a scene for some frames and loads the last one.
void shoot(const std::string& assets, const std::string& scene, const std::string& out,
           engine::ImageData& img) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string env = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 ";
    std::string log, shot = out + "/" + scene + ".png";
    int rc = runCommand(env + std::string(GW_SOURCE_DIR) + "/tests/support/xvfb-run-free " +
                            std::string(GW_BIN_DIR) + "/groundworks --assets " + assets + " --data-dir " +
                            out + " --scene " + scene + " --frames 30 --window 640x360 --screenshot " + shot,
                        log);
    ASSERT_EQ(rc, 0) << log;
    std::string err;
    ASSERT_TRUE(engine::loadImage(shot, img, err)) << err;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);
}

TEST(ShowcaseScreenshot, LitAndShadowedPixelsAreWhereTheSunPutsThem) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    // Where things land on a 640x360 screen, from the scene itself.
    Probe shadow{}, lit{}, machine{}, sky{"sky", 320, 4};
    {
        render3d_test::SceneWorld w;
        ASSERT_TRUE(w.rt().loadScene("Showcase"));
        w.world.step();
        engine::Camera* cam = engine::Camera::main(w.rt());
        auto* sun = w.rt().find("Sun")->getComponent<engine::Light>();
        ASSERT_TRUE(cam && sun);
        Vec3 dir = sun->direction();
        ASSERT_LT(dir.y, -0.3f);
        auto toPixel = [&](const char* what, Vec3 p) {
            Vec3 s = cam->worldToScreenPoint(p);
            return Probe{what, static_cast<int>(s.x), 359 - static_cast<int>(s.y)};
        };
        // The sun's ray through the top crate's centre meets the ground inside that crate's shadow.
        Vec3 top = w.rt().find("Crates/Crate3")->transform().position();
        Vec3 onGround = top + dir * (-top.y / dir.y);
        shadow = toPixel("shadowed ground", onGround);
        // Three metres further from the sun's side of the stack, on open ground.
        lit = toPixel("lit ground", onGround - Vec3(3, 0, 0));
        // The body's top face, clear of the cab's shadow (which falls toward +X and -Z).
        Vec3 body = w.rt().find("Excavator/Body")->transform().position();
        machine = toPixel("lit machine", body + Vec3(0.9f, 0.6f, 0.6f));
    }
    testing_support::TempDir out;
    engine::ImageData img;
    ASSERT_NO_FATAL_FAILURE(shoot(testing_support::realAssets(), "Showcase", out.path(), img));
    auto rgb = [&](const Probe& p) { return patchMean(img, p); };
    auto describe = [&](const Probe& p) {
        Vec3 c = rgb(p);
        return std::string(p.what) + " at " + std::to_string(p.x) + "," + std::to_string(p.yFromTop) + ": " +
               std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z);
    };
    for (const Probe& p : {shadow, lit, machine})
        ASSERT_TRUE(p.x > 1 && p.x < 638 && p.yFromTop > 1 && p.yFromTop < 358) << describe(p);
    Vec3 s = rgb(shadow), l = rgb(lit), m = rgb(machine), k = rgb(sky);
    // Lit ground is the sandy ground colour, bright.
    EXPECT_GT(l.x, l.z) << describe(lit);
    EXPECT_GT(luma(l), 120) << describe(lit);
    // The shadow is the same ground, much darker.
    EXPECT_GT(s.x, s.z) << describe(shadow);
    EXPECT_LT(luma(s), 0.7f * luma(l)) << describe(shadow) << " / " << describe(lit);
    // The machine's sunlit top is its yellow paint.
    EXPECT_GT(m.x, 170) << describe(machine);
    EXPECT_LT(m.z, 0.5f * m.x) << describe(machine);
    // The sky at the top of the frame is blue.
    EXPECT_GT(k.z, k.x + 20) << describe(sky);
}

// A shatter piece is one triangle drawn with both windings over the same normals. Lying either way up
// under the sun, the side seen is lit as wood (here: blue paint), not left dark as a back face would be.
TEST(ShowcaseScreenshot, AThinPieceIsLitOnWhicheverSideIsSeen) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::TempDir assets;
    std::filesystem::copy(
        testing_support::realAssets(), assets.path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const char* side : {"up", "down"})
        assets.write(std::string("models/piece_") + side + ".obj",
                     std::string("v -1 0.05 -1\nv 1 0.05 -1\nv 0 0.05 1.2\nvn 0 ") +
                         (side[0] == 'u' ? "1" : "-1") + " 0\nf 1//1 2//1 3//1\nf 3//1 2//1 1//1\n");
    assets.write("scenes/Pieces.json", R"([
 {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 8, 0], "rotation": [90, 0, 0]},
  "components": [{"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.3, "farClipPlane": 100}]},
 {"name": "Sun", "transform": {"rotation": [70, 30, 0]},
  "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.0, "color": "#FFFFFF"}]},
 {"name": "Environment", "components": [{"type": "Environment", "ambientSkyColor": "#303030"}]},
 {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
  "components": [{"type": "MeshFilter", "primitive": "box", "size": [40, 1, 40]},
                 {"type": "MeshRenderer", "material": "site/concrete"}]},
 {"name": "FaceUp", "transform": {"position": [-2.5, 0, 0]},
  "components": [{"type": "MeshFilter", "file": "models/piece_up.obj"},
                 {"type": "MeshRenderer", "material": "site/sign_blue"}]},
 {"name": "FaceDown", "transform": {"position": [2.5, 0, 0]},
  "components": [{"type": "MeshFilter", "file": "models/piece_down.obj"},
                 {"type": "MeshRenderer", "material": "site/sign_blue"}]}
])");
    Probe up{}, down{};
    {
        render3d_test::SceneWorld w(assets.path());
        ASSERT_TRUE(w.rt().loadScene("Pieces"));
        w.world.step();
        engine::Camera* cam = engine::Camera::main(w.rt());
        ASSERT_TRUE(cam);
        auto toPixel = [&](const char* what, Vec3 p) {
            Vec3 s = cam->worldToScreenPoint(p);
            return Probe{what, static_cast<int>(s.x), 359 - static_cast<int>(s.y)};
        };
        up = toPixel("face up", Vec3(-2.5f, 0.05f, 0));
        down = toPixel("face down", Vec3(2.5f, 0.05f, 0));
    }
    testing_support::TempDir out;
    engine::ImageData img;
    ASSERT_NO_FATAL_FAILURE(shoot(assets.path(), "Pieces", out.path(), img));
    const Vec3 a = patchMean(img, up), b = patchMean(img, down);
    for (Vec3 c : {a, b})
        EXPECT_GT(c.z, c.x + 20) << c.x << " " << c.y << " " << c.z;  // the piece, not the ground
    EXPECT_GT(luma(b), 0.8f * luma(a)) << luma(a) << " / " << luma(b);
}

}  // namespace

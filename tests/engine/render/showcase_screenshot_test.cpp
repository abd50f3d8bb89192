// The showcase scene in a real window under Xvfb: the sun lights the machine and the ground, and a
// crate stack's shadow darkens the ground exactly where the sun's rays through the top crate land.
// Pixel positions come from the scene's own camera and sun, worked out headless with the same maths.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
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
    std::string shot = out.path() + "/showcase.png";
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string env = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 ";
    std::string log;
    int rc = runCommand(env + "xvfb-run -a " + std::string(GW_BIN_DIR) + "/groundworks --assets " +
                            testing_support::realAssets() + " --data-dir " + out.path() +
                            " --scene Showcase --frames 30 --window 640x360 --screenshot " + shot,
                        log);
    ASSERT_EQ(rc, 0) << log;
    engine::ImageData img;
    std::string err;
    ASSERT_TRUE(engine::loadImage(shot, img, err)) << err;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);
    // Mean of a 3x3 patch, so one aliased edge pixel cannot decide.
    auto rgb = [&](const Probe& p) {
        Vec3 sum(0.0f);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const uint8_t* px = img.at(p.x + dx, p.yFromTop + dy);
                sum += Vec3(px[0], px[1], px[2]);
            }
        return sum / 9.0f;
    };
    auto describe = [&](const Probe& p) {
        Vec3 c = rgb(p);
        return std::string(p.what) + " at " + std::to_string(p.x) + "," + std::to_string(p.yFromTop) + ": " +
               std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z);
    };
    for (const Probe& p : {shadow, lit, machine})
        ASSERT_TRUE(p.x > 1 && p.x < 638 && p.yFromTop > 1 && p.yFromTop < 358) << describe(p);
    Vec3 s = rgb(shadow), l = rgb(lit), m = rgb(machine), k = rgb(sky);
    auto luma = [](Vec3 c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; };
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

}  // namespace

// The forklift, the tow truck and the driving controls in real windows under Xvfb: each machine's paint
// is drawn where the scene's camera puts it, the pedals sit in the corner, and the frame is not one
// flat colour. Pixel positions come from the scenes themselves, worked out headless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image_io.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::Vec3;

struct Probe {
    std::string what;
    int x = 0, yFromTop = 0;
    // The colour test the patch must pass.
    bool (*ok)(Vec3) = nullptr;
};

// Paint hues hold in sun and shade alike; brightness does not.
bool yellowOrOrange(Vec3 c) { return c.x > 60 && c.z < 0.45f * c.x && c.y > 0.25f * c.x; }
bool orange(Vec3 c) { return c.x > 90 && c.x > c.y + 25 && c.y > c.z + 10; }
bool green(Vec3 c) { return c.y > c.x + 30 && c.y > c.z + 30; }
bool red(Vec3 c) { return c.x > c.y + 50 && c.x > c.z + 50; }

bool shoot(const std::string& scene, const std::string& file, std::string& log) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string env = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 ";
    std::string dir = file.substr(0, file.rfind('/'));
    return testing_support::runCommand(
               env + std::string(GW_SOURCE_DIR) + "/tests/support/xvfb-run-free " + std::string(GW_BIN_DIR) +
                   "/groundworks --assets " + testing_support::realAssets() + " --data-dir " + dir +
                   " --scene " + scene + " --frames 40 --window 640x360 --screenshot " + file,
               log) == 0;
}

TEST(MachinesScreenshot, ForkliftTowTruckAndPedalsAreDrawnWhereTheirScenesPutThem) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    struct Shot {
        const char* scene;
        std::vector<Probe> probes;
    };
    std::vector<Shot> shots;
    {
        render3d_test::SceneWorld w;
        ASSERT_TRUE(w.rt().loadScene("VehicleShowcase"));
        w.world.step();
        engine::Camera* cam = engine::Camera::main(w.rt());
        ASSERT_TRUE(cam);
        auto toPixel = [&](const std::string& what, const std::string& path, Vec3 local, bool (*ok)(Vec3)) {
            engine::SceneObject* o = w.rt().find(path);
            EXPECT_TRUE(o) << path;
            Vec3 s = cam->worldToScreenPoint(o ? o->transform().transformPoint(local) : Vec3(0));
            return Probe{what, static_cast<int>(s.x), 359 - static_cast<int>(s.y), ok};
        };
        // The forklift's counterweight on its left side, which faces the camera; the orange band along
        // the tow truck cab's right side.
        shots.push_back({"VehicleShowcase",
                         {toPixel("forklift counterweight", "Forklift/Counterweight", Vec3(-0.576f, 0.1f, 0),
                                  yellowOrOrange),
                          toPixel("tow truck cab band", "TowTruck/Cab", Vec3(1.236f, 1.35f, 2.4f), orange)}});
    }
    {
        render3d_test::SceneWorld w;
        ASSERT_TRUE(w.rt().loadScene("YardShowcase"));
        w.world.frames(2);
        auto* ui = w.rt().system<engine::UiSystem>();
        ui->layout(w.rt());
        auto centre = [&](const std::string& what, const std::string& path, bool (*ok)(Vec3)) {
            engine::Vec2 p{-10, -10};
            engine::SceneObject* o = w.rt().find(path);
            EXPECT_TRUE(o && engine::ui::screenCenterOf(*o, p)) << path;
            return Probe{what, static_cast<int>(p.x), 359 - static_cast<int>(p.y), ok};
        };
        Probe gas = centre("gas pedal", "DrivingControls/Pedals/Gas", green);
        Probe brake = centre("brake pedal", "DrivingControls/Pedals/Brake", red);
        // The pedals sit in the bottom-right quarter, gas outermost.
        EXPECT_GT(gas.x, 480);
        EXPECT_GT(gas.yFromTop, 240);
        EXPECT_LT(brake.x, gas.x);
        // Off the pedal's label, which is white.
        gas.yFromTop += 25;
        brake.yFromTop += 18;
        shots.push_back({"YardShowcase", {gas, brake}});
    }
    testing_support::TempDir out;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.scene);
        std::string file = out.path() + "/" + s.scene + ".png", log;
        ASSERT_TRUE(shoot(s.scene, file, log)) << log;
        engine::ImageData img;
        std::string err;
        ASSERT_TRUE(engine::loadImage(file, img, err)) << err;
        ASSERT_EQ(img.width, 640);
        auto rgb = [&](int x, int y) {
            Vec3 sum(0.0f);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const uint8_t* px = img.at(x + dx, y + dy);
                    sum += Vec3(px[0], px[1], px[2]);
                }
            return sum / 9.0f;
        };
        for (const Probe& p : s.probes) {
            ASSERT_TRUE(p.x > 1 && p.x < 638 && p.yFromTop > 1 && p.yFromTop < 358) << p.what;
            Vec3 c = rgb(p.x, p.yFromTop);
            EXPECT_TRUE(p.ok(c)) << p.what << " at " << p.x << "," << p.yFromTop << ": " << c.x << " " << c.y
                                 << " " << c.z;
        }
        // Not one flat colour: the brightness spreads widely over a coarse grid.
        double sum = 0, sq = 0;
        int n = 0;
        for (int y = 4; y < img.height - 4; y += 16)
            for (int x = 4; x < img.width - 4; x += 16) {
                Vec3 c = rgb(x, y);
                double l = 0.3 * c.x + 0.59 * c.y + 0.11 * c.z;
                sum += l;
                sq += l * l;
                ++n;
            }
        double mean = sum / n;
        EXPECT_GT(std::sqrt(sq / n - mean * mean), 25.0);
    }
}

}  // namespace

// Frames a second at each graphics quality, side by side in one run: the game in a real window (vsync
// off, no frame cap) plays a level from the menu, its vehicle driving in circles, and the quality is
// switched Low, Med, High in turn, round after round, each timed over the same number of frames. Prints
// each quality's median frames a second over the rounds and the median of the rounds' ratios to High.
// Run it on a display; a virtual one with the software rasteriser measures the weakest machines:
//
//   LP_NUM_THREADS=4 taskset -c 0-3 tests/support/xvfb-run-free build/default/bin/gw_bench_quality
//       [--level N] [--rounds N] [--frames N] [WxH]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/boot.hpp"
#include "app/game_setup.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/gl_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "state/data_base.hpp"
#include "state/variables.hpp"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// From the menu into a level as the player gets there, past the instructions, then the gas held with
// the wheel turned so the vehicle circles.
bool startLevel(engine::Runtime& rt, engine::Input& input, engine::Window& window, int number) {
    if (!GameManager::Instance) return false;
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    Variables::selectedLevel = number;
    if (!rt.loadScene(std::string("GamePlayScene"))) return false;
    for (int i = 0; i < 6 * 60; ++i) {
        rt.frame(1.0 / 60.0);
        window.swap();
    }
    if (!References::levelstart || !References::Player || !References::Instance) return false;
    References::Instance->currentLevel.levelTime = 1e6f;  // the clock must not end the level mid-run
    input.feedKey(engine::KeyCode::W, true);
    input.feedKey(engine::KeyCode::A, true);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int level = 6, rounds = 5, frames = 60, width = 1280, height = 720;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--level" || a == "--rounds" || a == "--frames") && i + 1 < argc) {
            const int v = std::atoi(argv[++i]);
            (a == "--level"    ? level
             : a == "--rounds" ? rounds
                               : frames) = std::max(a == "--level" ? 0 : 1, v);
        } else if (std::sscanf(a.c_str(), "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "usage: gw_bench_quality [--level N] [--rounds N] [--frames N] [WxH]\n");
            return 2;
        }
    }
    if (!engine::Window::displayAvailable()) {
        std::fprintf(stderr, "no display (run it under xvfb-run)\n");
        return 2;
    }
    engine::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.vsync = false;
    wo.resizable = false;
    std::string err;
    auto window = engine::Window::open(wo, err);
    auto gl = std::make_unique<engine::GlBackend>();
    if (!window || !gl->init(err)) {
        std::fprintf(stderr, "no GL window: %s\n", err.c_str());
        return 2;
    }
    const std::string renderer = gl->rendererName();

    engine::Registry reg;
    app::registerAll(reg);
    engine::Runtime rt(reg, app::findAssets(""));
    auto* input = rt.addSystem(std::make_unique<engine::Input>());
    app::attachGame(rt, {"/tmp/gw-quality-bench", "", true, "", true, ""});
    auto* render = rt.addSystem(std::make_unique<engine::RenderSystem>(std::move(gl)));
    render->setScreenSize(window->width(), window->height());
    rt.addSystem(std::make_unique<engine::SceneRenderer>(*render));
    rt.addSystem(std::make_unique<engine::UiSystem>(*render));
    const engine::EventTargets targets{&rt, input, render};
    if (!rt.loadBuildList() || !rt.loadScene(std::string("Intro"))) return 1;
    for (int i = 0; i < 600 && rt.activeScene().name != "MenuScene"; ++i) {
        window->pumpEvents(targets);
        rt.frame(1.0 / 60.0);
        window->swap();
    }
    if (!startLevel(rt, *input, *window, level)) {
        std::fprintf(stderr, "Level%02d did not start\n", level);
        return 1;
    }

    // The qualities take turns frame by frame, so each sees the same stretch of the drive and the same
    // load on the machine; a round is `frames` frames of each.
    const Quality tiers[] = {Quality::Low, Quality::Med, Quality::High};
    const char* names[] = {"Low", "Med", "High"};
    std::vector<double> fps[3], toHigh[2];
    int drawCalls[3] = {}, triangles[3] = {};
    using Clock = std::chrono::steady_clock;
    for (int q = 0; q < 3; ++q) {  // each quality's programs and shadow map made once before timing
        GameManager::Instance->GameQuality(tiers[q]);
        for (int i = 0; i < 5; ++i) {
            window->pumpEvents(targets);
            rt.frame(1.0 / 60.0);
            window->swap();
        }
    }
    for (int r = 0; r < rounds; ++r) {
        double seconds[3] = {};
        for (int i = 0; i < frames * 3; ++i) {
            const int q = i % 3;
            GameManager::Instance->GameQuality(tiers[q]);
            window->pumpEvents(targets);
            const auto t0 = Clock::now();
            rt.frame(1.0 / 60.0);
            window->swap();
            seconds[q] += std::chrono::duration<double>(Clock::now() - t0).count();
            drawCalls[q] = render->stats().drawCalls;
            triangles[q] = render->stats().triangles;
        }
        for (int q = 0; q < 3; ++q) fps[q].push_back(frames / seconds[q]);
        toHigh[0].push_back(seconds[2] / seconds[0]);
        toHigh[1].push_back(seconds[2] / seconds[1]);
    }
    std::printf("Level%02d at %dx%d on %s, %d rounds of %d frames a quality (LP_NUM_THREADS=%s)\n", level,
                window->width(), window->height(), renderer.c_str(), rounds, frames,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "unset");
    for (int q = 0; q < 3; ++q)
        std::printf("  %-4s %7.1f fps  (draw calls %d, triangles %d)%s\n", names[q], median(fps[q]),
                    drawCalls[q], triangles[q],
                    q < 2 ? ("  " + std::to_string(median(toHigh[q])).substr(0, 4) + "x High").c_str() : "");
    rt.shutdown();
    reg.resetStatics();
    return 0;
}

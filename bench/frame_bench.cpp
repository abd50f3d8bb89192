// Frame cost harness: the game booted headless (null renderer, null audio) into a scene, then 10,000
// steady-state frames timed one by one, with heap allocations counted by a hook.
//
//   build/default/bin/gw_bench_frame [SceneName ...]     (default: MenuScene, reached through the
//                                                          start-up chain, and PhysicsTest)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/boot.hpp"
#include "app/game_setup.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/ui_system.hpp"

#include "bench/alloc_hook.hpp"

namespace {

void measure(const std::string& scene) {
    const uint64_t atStart = gAllocations.load();
    engine::Registry reg;
    app::registerAll(reg);
    engine::Runtime rt(reg, app::findAssets(""));
    rt.addSystem(std::make_unique<engine::Input>());
    std::string data = "/tmp/gw-frame-bench";
    app::attachGame(rt, {data, "", false});
    auto* render =
        rt.addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
    render->setScreenSize(1280, 720);
    rt.addSystem(std::make_unique<engine::SceneRenderer>(*render));
    rt.addSystem(std::make_unique<engine::UiSystem>(*render));
    if (!rt.loadBuildList()) return;
    bool viaStartup = scene == "MenuScene";
    if (!rt.loadScene(viaStartup ? std::string("Intro") : scene)) return;
    for (int i = 0; i < 600 && rt.activeScene().name != scene; ++i) rt.frame(1.0 / 60.0);
    for (int i = 0; i < 300; ++i) rt.frame(1.0 / 60.0);  // settle: pools and lists reach their size

    const uint64_t bootAllocations = gAllocations.load() - atStart;  // also shows the hook is counting
    constexpr int kFrames = 10000;
    std::vector<double> ms;
    ms.reserve(kFrames);
    uint64_t before = gAllocations.load();
    for (int i = 0; i < kFrames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        rt.frame(1.0 / 60.0);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    uint64_t allocs = gAllocations.load() - before;
    std::sort(ms.begin(), ms.end());
    std::printf(
        "%-14s objects %4zu  frame median %.4f ms  p99 %.4f ms  max %.4f ms  allocations/frame %.4f (boot: "
        "%llu)\n",
        scene.c_str(), rt.objectCount(), ms[kFrames / 2], ms[kFrames * 99 / 100], ms.back(),
        static_cast<double>(allocs) / kFrames, static_cast<unsigned long long>(bootAllocations));
    rt.shutdown();
    reg.resetStatics();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) scenes.push_back(argv[i]);
    if (scenes.empty()) scenes = {"MenuScene", "GamePlayScene", "PhysicsTest", "Showcase"};
    for (auto& s : scenes) measure(s);
    return 0;
}

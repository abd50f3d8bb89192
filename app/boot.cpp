#include "app/boot.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/script.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"

#ifndef GW_DEFAULT_ASSETS
#define GW_DEFAULT_ASSETS "assets"
#endif

namespace app {

namespace fs = std::filesystem;

void registerAll(engine::Registry& reg) { (void)reg; }

std::string findAssets(const std::string& option) {
    if (!option.empty()) return option;
    std::error_code ec;
    if (fs::is_regular_file("assets/scenes/build.json", ec)) return "assets";
    return GW_DEFAULT_ASSETS;
}

namespace {
// Flags whose subsystem this build does not have yet.
int refuseMissing(const Options& o) {
    const char* flag = nullptr;
    if (!o.screenshot.empty()) flag = "--screenshot";
    else if (o.stats) flag = "--stats";
    else if (o.window) flag = "--window";
    if (!flag) return 0;
    std::fprintf(stderr, "%s: this build has no renderer or window yet\n", flag);
    return 2;
}
}  // namespace

int run(const Options& opts) {
    if (int rc = refuseMissing(opts)) return rc;
    if (!opts.headless) std::printf("Running headless: this build has no window yet.\n");
    std::fflush(stdout);

    engine::Registry registry;
    registerAll(registry);
    engine::Runtime rt(registry, findAssets(opts.assets));

    auto stderrSink = std::make_shared<engine::StderrSink>();
    rt.log().addSink(stderrSink);
    if (!opts.logFile.empty()) {
        auto file = std::make_shared<engine::FileSink>(opts.logFile);
        if (!file->ok()) {
            std::fprintf(stderr, "--log-file: cannot write %s\n", opts.logFile.c_str());
            return 2;
        }
        rt.log().addSink(file);
    }
    if (!opts.trace.empty() && !rt.trace().openFile(opts.trace)) {
        std::fprintf(stderr, "--trace: cannot write %s\n", opts.trace.c_str());
        return 2;
    }
    rt.random().reseed(opts.seed);

    ScriptRunner* script = nullptr;
    if (!opts.script.empty()) {
        auto s = std::make_unique<ScriptRunner>();
        std::string err;
        if (!s->load(opts.script, err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 2;
        }
        s->attach(rt);
        script = rt.addSystem(std::move(s));
    }
    rt.addSystem(std::make_unique<engine::Input>());

    if (!rt.loadBuildList()) return 1;
    bool loaded = opts.scene.empty() ? rt.loadScene(0) : rt.loadScene(opts.scene);
    if (!loaded) return 1;

    const bool fixedClock = opts.headless || opts.fixedDt > 0;
    const double fixedDt = opts.fixedDt > 0 ? opts.fixedDt : 1.0 / 60.0;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frames = 0;
    while (!rt.quitRequested()) {
        double dt = fixedDt;
        if (!fixedClock) {
            // Paced to about 60 frames a second until the window's vsync takes over.
            auto target = last + std::chrono::microseconds(16667);
            std::this_thread::sleep_until(target);
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        rt.frame(dt);
        ++frames;
        if (opts.frames && frames >= *opts.frames) break;
        if (opts.seconds && rt.time().unscaledTime() + 1e-9 >= *opts.seconds) break;
        if (script && script->finished() && !opts.frames && !opts.seconds) break;
    }
    rt.notifyQuit();
    rt.shutdown();
    if (script && script->failed()) {
        std::fprintf(stderr, "%s\n", script->failure().c_str());
        return 1;
    }
    if (script && !script->finished()) {
        std::fprintf(stderr, "script ended before its last step\n");
        return 1;
    }
    return 0;
}

}  // namespace app

#include "app/boot.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/game_setup.hpp"
#include "app/script.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/frame_clock.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/gl_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/stats_overlay.hpp"
#include "engine/ui/ui_system.hpp"

#ifndef GW_DEFAULT_ASSETS
#define GW_DEFAULT_ASSETS "assets"
#endif

namespace app {

namespace fs = std::filesystem;

void registerAll(engine::Registry& reg) { registerGame(reg); }

std::string findAssets(const std::string& option) {
    if (!option.empty()) return option;
    std::error_code ec;
    if (fs::is_regular_file("assets/scenes/build.json", ec)) return "assets";
    return GW_DEFAULT_ASSETS;
}

namespace {

volatile std::sig_atomic_t stopSignal = 0;

// A headless run stopped by SIGTERM or SIGINT ends like a closed window: quit notifications, saves, exit.
// (A windowed run gets the same through the window's quit event.)
void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = [](int sig) { stopSignal = sig; };
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// The window, or null for a headless run (which then says so on its first line).
std::unique_ptr<engine::Window> openWindow(const Options& opts, std::unique_ptr<engine::GlBackend>& gl) {
    if (opts.headless) return nullptr;
    std::string why = "no display is available";
    if (engine::Window::displayAvailable()) {
        engine::WindowOptions wo;
        wo.width = opts.windowWidth;
        wo.height = opts.windowHeight;
        std::string err;
        auto w = engine::Window::open(wo, err);
        if (w) {
            auto backend = std::make_unique<engine::GlBackend>();
            if (backend->init(err)) {
                gl = std::move(backend);
                return w;
            }
        }
        why = err;
    }
    std::printf("Running headless: %s.\n", why.c_str());
    return nullptr;
}
}  // namespace

int run(const Options& opts) {
    std::unique_ptr<engine::GlBackend> gl;
    std::unique_ptr<engine::Window> window = openWindow(opts, gl);
    std::fflush(stdout);
    if (!window && !opts.screenshot.empty()) {
        // The null renderer keeps no pixels, so there is nothing honest to write.
        std::fprintf(stderr,
                     "--screenshot: a headless run draws no pixels; run with a display (xvfb-run -a)\n");
        return 2;
    }

    engine::Registry registry;
    registerAll(registry);
    engine::Runtime rt(registry, findAssets(opts.assets));

    auto stderrSink = std::make_shared<engine::StderrSink>();
    rt.log().addSink(stderrSink);
    std::shared_ptr<engine::FileSink> logFile;
    if (!opts.logFile.empty()) {
        logFile = std::make_shared<engine::FileSink>(opts.logFile);
        if (!logFile->ok()) {
            std::fprintf(stderr, "--log-file: cannot write %s\n", opts.logFile.c_str());
            return 2;
        }
        rt.log().addSink(logFile);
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
    auto* input = rt.addSystem(std::make_unique<engine::Input>());
    // One running copy per data folder, or the later save would undo what the other one earned.
    const std::string data = engine::dataFolder(opts.dataDir);
    engine::ensureFolder(data);
    engine::FolderLock lock;
    bool busy = false;
    std::string why;
    if (!lock.acquire(data, &busy, &why)) {
        if (busy) {
            std::fprintf(stderr, "Groundworks is already running with the data folder %s\n", data.c_str());
            return 1;
        }
        rt.log().warning("Could not lock the data folder \"" + data + "\": " + why);
    }
    // Only this copy writes here, so any temporary file left is from a save that was cut short.
    engine::removeStaleTemporaries(data);
    attachGame(rt, {data, opts.config, window != nullptr});
    if (!window) catchStopSignals();
    std::unique_ptr<engine::RenderBackend> backend;
    if (gl)
        backend = std::move(gl);
    else
        backend = std::make_unique<engine::NullBackend>();
    auto* render = rt.addSystem(std::make_unique<engine::RenderSystem>(std::move(backend)));
    if (window)
        render->setScreenSize(window->width(), window->height());
    else
        render->setScreenSize(opts.windowWidth, opts.windowHeight);
    rt.addSystem(std::make_unique<engine::SceneRenderer>(*render));
    rt.addSystem(std::make_unique<engine::UiSystem>(*render));
    std::unique_ptr<engine::StatsOverlay> stats;
    if (opts.stats) stats = std::make_unique<engine::StatsOverlay>(*render);
    const engine::EventTargets targets{&rt, input, render};

    if (!rt.loadBuildList()) return 1;
    bool loaded = opts.scene.empty() ? rt.loadScene(0) : rt.loadScene(opts.scene);
    if (!loaded) return 1;

    // Headless runs tick a fixed clock; a window runs on real time paced by vsync.
    const bool fixedClock = !window || opts.fixedDt > 0;
    const double fixedDt = opts.fixedDt > 0 ? opts.fixedDt : 1.0 / 60.0;
    engine::FrameClock clock;
    clock.tick();
    long frames = 0;
    bool shot = false;
    while (true) {
        if (window && !window->pumpEvents(targets)) rt.quit();
        if (stopSignal) rt.quit();
        if (rt.quitRequested()) break;
        double dt = fixedClock ? fixedDt : clock.tick();
        if (!fixedClock && frames == 0) dt = fixedDt;
        if (stats) {
            auto t0 = std::chrono::steady_clock::now();
            rt.frame(dt);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const engine::FrameStats& fs = render->stats();
            // Shown on the next frame, which is when this one's counts are complete.
            stats->setFigures(fs.drawCalls, fs.triangles, ms);
            if (rt.trace().enabled())
                rt.trace().event(
                    "frame_stats",
                    {{"draw_calls", fs.drawCalls}, {"triangles", fs.triangles}, {"frame_ms", ms}});
        } else {
            rt.frame(dt);
        }
        ++frames;
        bool stop = rt.quitRequested() || (opts.frames && frames >= *opts.frames) ||
                    (opts.seconds && rt.time().unscaledTime() + 1e-9 >= *opts.seconds) ||
                    (script && script->finished() && !opts.frames && !opts.seconds);
        if (stop && window && !opts.screenshot.empty()) {
            std::string err;
            if (!render->screenshot(opts.screenshot, err)) {
                std::fprintf(stderr, "--screenshot: %s\n", err.c_str());
                return 1;
            }
            shot = true;
        }
        if (window) window->swap();
        if (stop) break;
        // A minimised window's swap does not wait for the display; keep the loop from spinning.
        if (window && window->minimised()) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (!opts.screenshot.empty() && !shot) {
        std::fprintf(stderr, "--screenshot: the run ended before a frame was drawn\n");
        return 1;
    }
    rt.notifyQuit();
    rt.shutdown();
    if (!rt.trace().close()) {
        std::fprintf(stderr, "--trace: could not write all of %s\n", opts.trace.c_str());
        return 1;
    }
    if (logFile && logFile->failed()) {
        std::fprintf(stderr, "--log-file: could not write all of %s\n", opts.logFile.c_str());
        return 1;
    }
    if (stopSignal) {
        std::fprintf(stderr, "Stopped by signal %d\n", static_cast<int>(stopSignal));
        return 128 + stopSignal;
    }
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

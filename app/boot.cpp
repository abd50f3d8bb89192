#include "app/boot.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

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
// The window, or null for a headless run. Null with `failed` set when a window was wanted (no
// --headless) and cannot be had: the player is told how to get one.
std::unique_ptr<engine::Window> openWindow(const Options& opts, std::unique_ptr<engine::GlBackend>& gl,
                                           bool& failed) {
    failed = false;
    if (opts.headless) return nullptr;
    if (!engine::Window::displayAvailable()) {
        std::fprintf(stderr,
                     "No display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                     "Start it from a desktop session, or try it on a server with a virtual display:\n"
                     "  xvfb-run -a ./play\n"
                     "(--headless runs it without a window, for scripts and tests.)\n");
        failed = true;
        return nullptr;
    }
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
    std::fprintf(stderr, "Cannot open the game's window: %s\n(--headless runs it without a window.)\n",
                 err.c_str());
    failed = true;
    return nullptr;
}

// The frame cap of a windowed run: --max-fps, else "maxFps" of the configuration file (as the game
// read it), else the display's refresh rate, else 60. 0 means none.
double frameCap(const Options& opts, const nlohmann::json& config, const engine::Window& w) {
    if (opts.maxFps) return *opts.maxFps;
    if (config.is_object() && config.contains("maxFps") && config["maxFps"].is_number() &&
        config["maxFps"].get<double>() >= 0)
        return config["maxFps"].get<double>();
    int hz = w.refreshRate();
    return hz > 0 ? hz : 60;
}

// The log file: every line, info and debug included. A long one is set aside as <file>.old first.
std::shared_ptr<engine::FileSink> openLogFile(const std::string& path) {
    std::error_code ec;
    if (fs::file_size(path, ec) > (1u << 20) && !ec) fs::rename(path, path + ".old", ec);
    return std::make_shared<engine::FileSink>(path);
}
}  // namespace

int run(const Options& opts) {
    std::unique_ptr<engine::GlBackend> gl;
    bool noWindow = false;
    std::unique_ptr<engine::Window> window = openWindow(opts, gl, noWindow);
    if (noWindow) return 2;
    if (!window && !opts.screenshot.empty()) {
        // The null renderer keeps no pixels, so there is nothing honest to write.
        std::fprintf(stderr,
                     "--screenshot: a headless run draws no pixels; run with a display (xvfb-run -a)\n");
        return 2;
    }

    engine::Registry registry;
    try {
        registerAll(registry);
    } catch (const engine::RegistryError& e) {
        std::fprintf(stderr, "registering the component types failed: %s\n", e.what());
        return 1;
    }
    engine::Runtime rt(registry, findAssets(opts.assets));

    // The console keeps to warnings and errors (and one first line naming the data folder); the
    // game's info lines go to the log file, and to the console too with --verbose.
    const std::string dataDir = engine::dataFolder(opts.dataDir);
    engine::ensureFolder(dataDir);
    std::printf("Groundworks data folder: %s\n", dataDir.c_str());
    std::fflush(stdout);
    auto stderrSink = std::make_shared<engine::StderrSink>(opts.verbose ? engine::LogLevel::Info
                                                                        : engine::LogLevel::Warning);
    rt.log().addSink(stderrSink);
    // One running copy per data folder, or the later save would undo what the other one earned.
    engine::FolderLock lock;
    {
        bool busy = false;
        std::string why;
        if (!lock.acquire(dataDir, &busy, &why)) {
            if (busy) {
                std::fprintf(stderr, "Groundworks is already running with the data folder %s\n",
                             dataDir.c_str());
                return 1;
            }
            rt.log().warning("Could not lock the data folder \"" + dataDir + "\": " + why);
        }
    }
    // Only this copy writes here, so any temporary file left is from a save that was cut short.
    engine::removeStaleTemporaries(dataDir);
    std::shared_ptr<engine::FileSink> logFile;
    {
        const std::string logPath =
            opts.logFile.empty() ? engine::joinPath(dataDir, "groundworks.log") : opts.logFile;
        auto file = opts.logFile.empty() ? openLogFile(logPath) : std::make_shared<engine::FileSink>(logPath);
        if (!file->ok()) {
            if (!opts.logFile.empty()) {
                std::fprintf(stderr, "--log-file: cannot write %s\n", opts.logFile.c_str());
                return 2;
            }
            rt.log().warning("The log file " + logPath + " cannot be written");
        } else {
            rt.log().addSink(file);
            if (!opts.logFile.empty()) logFile = file;
        }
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
    // Headless and fixed-step runs tick game time that is not real time; their delays follow it.
    const nlohmann::json config =
        attachGame(rt, {dataDir, opts.config, window != nullptr, opts.clock, !window || opts.fixedDt > 0});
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

    // Headless runs tick a fixed clock; a window runs on real time paced by vsync and by a frame cap
    // where vsync is not honoured. A headless run that nothing ends (no limit, no script) keeps to
    // real time rather than spinning a core.
    const bool fixedClock = !window || opts.fixedDt > 0;
    const double fixedDt = opts.fixedDt > 0 ? opts.fixedDt : 1.0 / 60.0;
    double cap = window ? frameCap(opts, config, *window) : 0;
    if (!window && !opts.frames && !opts.seconds && !script) cap = 1.0 / fixedDt;
    if (cap > 0) rt.log().infof("Frames are paced to {} a second", cap);
    using Clock = std::chrono::steady_clock;
    const Clock::duration period =
        cap > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap))
                : Clock::duration::zero();
    Clock::time_point nextFrame = Clock::now();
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
        if (period > Clock::duration::zero()) {
            nextFrame += period;
            const Clock::time_point now = Clock::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else if (now - nextFrame > period)
                nextFrame = now;  // far behind (a stall): start again from now rather than rush
        }
        // A minimised window's swap does not wait for the display; keep the loop from spinning.
        if (window && window->minimised()) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (!opts.screenshot.empty() && !shot) {
        std::fprintf(stderr, "--screenshot: the run ended before a frame was drawn\n");
        return 1;
    }
    // A quit by the game itself ends a script as successfully as its last step would.
    if (script && rt.quitRequested() && !script->failed()) script->endByQuit();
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

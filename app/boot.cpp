#include "app/boot.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "app/content_check.hpp"
#include "app/game_setup.hpp"
#include "app/player_level_check.hpp"
#include "app/recorder.hpp"
#include "app/script.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/shipped_files.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/desktop_settings.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/frame_clock.hpp"
#include "engine/platform/stores.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/gl_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/stats_overlay.hpp"
#include "engine/services/ad_provider.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"

#ifndef GW_DEFAULT_ASSETS
#define GW_DEFAULT_ASSETS "assets"
#endif

namespace app {

namespace fs = std::filesystem;

void registerAll(engine::Registry& reg) { registerGame(reg); }

std::string findAssets(const std::string& option) {
    if (!option.empty()) return option;
    // An installed game reads the content installed with it, from whatever folder it is started in.
    if (std::string installed = engine::shippedFolder("", "assets"); !installed.empty()) return installed;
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
        // Shown at once, the dark of the first screen, while shaders compile and the content loads.
        w->presentClear({0.05f, 0.06f, 0.08f});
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
// read it, when from 0 to 1000), else the display's refresh rate, else 60. 0 means none.
double frameCap(const Options& opts, const nlohmann::json& config, const engine::Window& w) {
    if (opts.maxFps) return *opts.maxFps;
    if (config.is_object() && config.contains("maxFps") && config["maxFps"].is_number() &&
        config["maxFps"].get<double>() >= 0 && config["maxFps"].get<double>() <= 1000)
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

// What one run holds, declared in the order it is made, so it is taken down in reverse: the window
// after the runtime and its systems.
struct Session {
    explicit Session(const Options& o) : opts(o) {}
    const Options& opts;
    std::unique_ptr<engine::GlBackend> gl;   // handed to the render system once that is made
    std::unique_ptr<engine::Window> window;  // none for a headless run
    engine::Registry registry;
    std::optional<engine::Runtime> rt;
    std::string dataDir;
    std::shared_ptr<engine::StderrSink> stderrSink;
    engine::FolderLock lock;
    std::string notSaving;                      // why progress is not saved in this run; empty when it is
    std::shared_ptr<engine::FileSink> logFile;  // the --log-file one, whose writes decide the exit status
    ScriptRunner* script = nullptr;
    engine::Input* input = nullptr;
    nlohmann::json config;     // the configuration file as the game read it
    std::string brokenConfig;  // its line when it is broken
    engine::RenderSystem* render = nullptr;
    std::unique_ptr<engine::StatsOverlay> stats;
    bool desktopApplied = false;  // the kept window size and fullscreen state were put on the window
    bool fullscreenShown = false;
    // A windowed run's input, kept as a script in the data folder's last_run.json (and --record's file).
    std::unique_ptr<Recorder> recorder;
    std::vector<std::string> recordings;  // the files it is written to
    std::string renderer;                 // the GL renderer's name, or the one a recording names
    double recordingSavedAt = 0;          // unscaled seconds at its last save
};

// The exit status of a run that ends at this step; none when it goes on.
using Exit = std::optional<int>;

// The window, or none for a headless run, which cannot take a screenshot.
Exit openDisplay(Session& s) {
    bool noWindow = false;
    s.window = openWindow(s.opts, s.gl, noWindow);
    if (noWindow) return 2;
    if (!s.window && !s.opts.screenshot.empty()) {
        // The null renderer keeps no pixels, so there is nothing honest to write.
        std::fprintf(stderr,
                     "--screenshot: a headless run draws no pixels; run with a display (xvfb-run -a)\n");
        return 2;
    }
    return {};
}

// Every folder's types, then the runtime on the assets folder.
Exit buildRuntime(Session& s) {
    try {
        registerAll(s.registry);
    } catch (const engine::RegistryError& e) {
        std::fprintf(stderr, "registering the component types failed: %s\n", e.what());
        return 1;
    }
    s.rt.emplace(s.registry, findAssets(s.opts.assets));
    return {};
}

// What keeps the data folder from taking saves, as the player is told it; empty when nothing does. A
// folder that cannot be locked is not written either: another copy of the game may be using it unseen.
std::string dataFolderProblem(Session& s, bool& busy) {
    busy = false;
    const std::string& dir = s.dataDir;
    const std::string unsaved = ": progress will not be saved.";
    if (!engine::ensureFolder(dir)) {
        std::error_code ec;
        if (fs::exists(dir, ec)) return "The data folder " + dir + " is a file, not a folder" + unsaved;
        return "The data folder " + dir + " cannot be made" + unsaved;
    }
    std::string why;
    // One running copy per data folder, or the later save would undo what the other one earned.
    if (!s.lock.acquire(dir, &busy, &why)) {
        if (busy) return {};
        return "The data folder " + dir + " cannot be locked (" + why + ")" + unsaved;
    }
    if (!engine::folderWritable(dir, &why))
        return "The data folder " + dir + " cannot be written (" + why + ")" + unsaved;
    return {};
}

// The data folder, named on the console, the console's log lines, and the folder's lock.
Exit openDataFolder(Session& s) {
    engine::Runtime& rt = *s.rt;
    // The console keeps to warnings and errors (and one first line naming the data folder); the
    // game's info lines go to the log file, and to the console too with --verbose.
    s.dataDir = engine::dataFolder(s.opts.dataDir);
    std::printf("Groundworks data folder: %s\n", s.dataDir.c_str());
    std::fflush(stdout);
    s.stderrSink = std::make_shared<engine::StderrSink>(s.opts.verbose ? engine::LogLevel::Info
                                                                       : engine::LogLevel::Warning);
    rt.log().addSink(s.stderrSink);
    bool busy = false;
    s.notSaving = dataFolderProblem(s, busy);
    if (busy) {
        std::fprintf(stderr, "Groundworks is already running with the data folder %s\n", s.dataDir.c_str());
        return 1;
    }
    if (!s.notSaving.empty()) {
        // The game plays on; the main menu says the same.
        rt.log().warning(s.notSaving);
        return {};
    }
    // Only this copy writes here, so any temporary file left is from a save that was cut short.
    engine::removeStaleTemporaries(s.dataDir);
    return {};
}

// The log file (the data folder's, or --log-file's) and the --trace file.
Exit openLogAndTrace(Session& s) {
    const Options& opts = s.opts;
    engine::Runtime& rt = *s.rt;
    const std::string logPath =
        opts.logFile.empty() ? engine::joinPath(s.dataDir, "groundworks.log") : opts.logFile;
    auto file = opts.logFile.empty() ? openLogFile(logPath) : std::make_shared<engine::FileSink>(logPath);
    if (!file->ok()) {
        if (!opts.logFile.empty()) {
            std::fprintf(stderr, "--log-file: cannot write %s\n", opts.logFile.c_str());
            return 2;
        }
        rt.log().warning("The log file " + logPath + " cannot be written");
    } else {
        rt.log().addSink(file);
        if (!opts.logFile.empty()) s.logFile = file;
    }
    if (!opts.trace.empty() && !rt.trace().openFile(opts.trace)) {
        std::fprintf(stderr, "--trace: cannot write %s\n", opts.trace.c_str());
        return 2;
    }
    return {};
}

// Whether this run records what the player does (see startRecording).
bool willRecord(const Session& s) { return s.window && (s.notSaving.empty() || !s.opts.record.empty()); }

// The --script bot, the first system added.
Exit loadScript(Session& s) {
    if (s.opts.script.empty()) return {};
    auto script = std::make_unique<ScriptRunner>();
    std::string err;
    if (!script->load(s.opts.script, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 2;
    }
    script->attach(*s.rt);
    s.script = s.rt->addSystem(std::move(script));
    return {};
}

// A recording starts from the save files its run found: they go into this run's data folder, which
// must hold none of the game's files (a replay never overwrites a player's progress).
Exit seedRecordedData(Session& s) {
    if (!s.script || !s.script->recorded().is_object()) return {};
    for (const std::string& name : Recorder::startFiles())
        if (engine::fileExists(engine::joinPath(s.dataDir, name))) {
            std::fprintf(stderr,
                         "%s: a recording plays into a data folder without saves, and %s holds %s "
                         "(--data-dir an empty folder)\n",
                         s.opts.script.c_str(), s.dataDir.c_str(), name.c_str());
            return 2;
        }
    if (!s.script->recorded().contains("data")) return {};
    if (!s.notSaving.empty()) {
        std::fprintf(stderr, "%s: its saves cannot be put into the data folder: %s\n", s.opts.script.c_str(),
                     s.notSaving.c_str());
        return 2;
    }
    for (auto& [name, text] : s.script->recorded()["data"].items()) {
        std::string why;
        if (!engine::writeFileAtomic(engine::joinPath(s.dataDir, name), text.get<std::string>(), &why)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", s.opts.script.c_str(), name.c_str(),
                         why.c_str());
            return 2;
        }
    }
    return {};
}

// Input, the game's systems, rendering (to the window, or to nothing headless), the UI and the stats.
void addSystems(Session& s) {
    const Options& opts = s.opts;
    engine::Runtime& rt = *s.rt;
    s.input = rt.addSystem(std::make_unique<engine::Input>());
    // Headless and fixed-step runs tick game time that is not real time; their delays follow it.
    // A recorded run's delays follow its own frames too, so that playing it back meets them at the same
    // frames (a window's frames are real time, so they still take the time the player sees).
    GameSetup setup{s.dataDir,
                    opts.config,
                    s.window != nullptr,
                    opts.clock,
                    !s.window || opts.fixedDt > 0 || willRecord(s),
                    s.notSaving};
    // A software rasteriser starts a first launch at the lowest quality.
    if (s.gl) setup.renderer = s.gl->rendererName();
    // A recording of a windowed run plays as that run did: with its renderer's first-launch quality,
    // and with adverts that show and wait to be closed.
    const bool playsWindowed = s.script && s.script->recorded().is_object();
    if (playsWindowed && !s.gl) setup.renderer = s.script->recorded().value("renderer", "");
    s.renderer = setup.renderer;
    s.config = attachGame(rt, setup, &s.brokenConfig);
    if (playsWindowed)
        if (auto* ads = rt.system<engine::LocalAdProvider>()) ads->setWindowed(true);
    if (!s.window) catchStopSignals();
    std::unique_ptr<engine::RenderBackend> backend;
    if (s.gl)
        backend = std::move(s.gl);
    else
        backend = std::make_unique<engine::NullBackend>();
    s.render = rt.addSystem(std::make_unique<engine::RenderSystem>(std::move(backend)));
    if (s.window)
        s.render->setScreenSize(s.window->width(), s.window->height());
    else
        s.render->setScreenSize(opts.windowWidth, opts.windowHeight);
    rt.addSystem(std::make_unique<engine::SceneRenderer>(*s.render));
    rt.addSystem(std::make_unique<engine::UiSystem>(*s.render));
    if (opts.stats) s.stats = std::make_unique<engine::StatsOverlay>(*s.render);
}

// The build list, everything it reaches (see content_check.hpp; skipped when it was found sound before
// and nothing has changed since), then --scene or else the scene at build
// index 0. A broken content file, like the configuration file, ends the start: its line is logged (and
// so on the console), and the exit status is that of any start-up error.
Exit loadFirstScene(Session& s) {
    if (!s.brokenConfig.empty()) return 2;
    if (!s.rt->loadBuildList()) return 2;
    // The verdict is kept in the data folder when this run writes there.
    const std::string verdict = s.notSaving.empty() ? engine::joinPath(s.dataDir, "content_checked") : "";
    if (std::optional<std::string> broken = checkReachableContentOnce(*s.rt, verdict)) {
        s.rt->log().error(*broken);
        return 2;
    }
    // The player's own levels are checked here too; a broken one is listed refused and the game goes on.
    loadPlayerLevels(*s.rt, s.dataDir);
    bool loaded = s.opts.scene.empty() ? s.rt->loadScene(0) : s.rt->loadScene(s.opts.scene);
    if (!loaded) return 2;
    return {};
}

constexpr const char* kLastRun = "last_run.json";
constexpr const char* kRunBefore = "last_run.old.json";
constexpr double kRecordingSavePeriod = 30;  // seconds of play between saves of the recording

// A windowed run records what the player does: into the data folder without being asked (the run before
// kept beside it), and into --record's file when asked.
void startRecording(Session& s) {
    if (!willRecord(s)) return;
    if (s.notSaving.empty()) {
        const std::string last = engine::joinPath(s.dataDir, kLastRun);
        std::error_code ec;
        if (fs::exists(last, ec)) fs::rename(last, engine::joinPath(s.dataDir, kRunBefore), ec);
        s.recordings.push_back(last);
    }
    if (!s.opts.record.empty()) s.recordings.push_back(s.opts.record);
    auto* stores = s.rt->system<engine::Stores>();
    if (s.recordings.empty() || !stores) return;
    // The save files as this run finds them (nothing is written before the first frame), so that the
    // recording plays from where this run started.
    nlohmann::json files = nlohmann::json::object();
    for (const std::string& name : Recorder::startFiles()) {
        const std::string path = engine::joinPath(s.dataDir, name);
        std::error_code ec;
        if (fs::file_size(path, ec) > Recorder::kMaxStartFileBytes || ec) continue;
        if (std::optional<std::string> text = engine::readFile(path)) files[name] = *text;
    }
    s.recorder = std::make_unique<Recorder>(s.opts.seed, s.renderer, files);
    s.recorder->warm(stores->writer, s.recordings);
    s.recorder->resized(s.window->width(), s.window->height());
    s.input->setObserver(s.recorder.get());
    if (s.script) s.script->setRecorder(s.recorder.get());
}

// Queues the recording so far on the save writer's thread.
void saveRecording(Session& s, bool last = false) {
    auto* stores = s.rt->system<engine::Stores>();
    if (!s.recorder || !stores) return;
    s.recorder->save(stores->writer, s.recordings, s.rt->log(), last);
    s.recordingSavedAt = s.rt->time().unscaledTime();
}

// The window's events, with the recorder told what each did that is not input (input reaches it
// through the input layer): focus, the pause of a minimised window, and size. False once the window
// is closed.
bool pumpRecorded(Session& s, const engine::EventTargets& targets) {
    engine::Window& w = *s.window;
    Recorder& rec = *s.recorder;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const bool wasMinimised = w.minimised();
        const int width = w.width(), height = w.height();
        w.handleEvent(e, targets);
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) rec.focused(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) rec.focused(false);
        }
        if (w.minimised() != wasMinimised) rec.paused(w.minimised());
        if (w.width() != width || w.height() != height) rec.resized(w.width(), w.height());
    }
    return open;
}

// How frames are timed. Headless runs tick a fixed clock; a window runs on real time paced by vsync
// and by a frame cap where vsync is not honoured. A headless run that nothing ends (no limit, no
// script) keeps to real time rather than spinning a core.
struct Pacing {
    bool fixedClock = false;
    double fixedDt = 0;
    double cap = 0;  // frames a second; 0 for no cap
};

Pacing pacingOf(Session& s) {
    const Options& opts = s.opts;
    Pacing p;
    p.fixedClock = !s.window || opts.fixedDt > 0;
    p.fixedDt = opts.fixedDt > 0 ? opts.fixedDt : 1.0 / 60.0;
    p.cap = s.window ? frameCap(opts, s.config, *s.window) : 0;
    if (!s.window && !opts.frames && !opts.seconds && !s.script) p.cap = 1.0 / p.fixedDt;
    if (p.cap > 0) s.rt->log().infof("Frames are paced to {} a second", p.cap);
    return p;
}

// Sleeps out what is left of each frame's share of a second under the cap.
class FramePacer {
    using Clock = std::chrono::steady_clock;

  public:
    explicit FramePacer(double cap)
        : period_(cap > 0
                      ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap))
                      : Clock::duration::zero()) {}

    void wait() {
        if (period_ <= Clock::duration::zero()) return;
        nextFrame_ += period_;
        const Clock::time_point now = Clock::now();
        if (nextFrame_ > now)
            std::this_thread::sleep_until(nextFrame_);
        else if (now - nextFrame_ > period_)
            nextFrame_ = now;  // far behind (a stall): start again from now rather than rush
    }

  private:
    Clock::duration period_;
    Clock::time_point nextFrame_ = Clock::now();
};

// One frame; with --stats its draw counts and time go to the overlay, and to the trace.
void frame(Session& s, double dt) {
    engine::Runtime& rt = *s.rt;
    if (!s.stats) {
        rt.frame(dt);
        return;
    }
    auto t0 = std::chrono::steady_clock::now();
    rt.frame(dt);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const engine::FrameStats& counts = s.render->stats();
    // Shown on the next frame, which is when this one's counts are complete.
    s.stats->setFigures(counts.drawCalls, counts.triangles, ms);
    if (rt.trace().enabled())
        rt.trace().event(
            "frame_stats",
            {{"draw_calls", counts.drawCalls}, {"triangles", counts.triangles}, {"frame_ms", ms}});
}

// The window and the desktop settings follow each other: the settings screen's fullscreen switch
// reaches the window, and F11, Alt+Enter, a resize or a move reach the file. A kept size and place are
// put on the window at the first frame, unless --window asks for a size.
void syncDesktop(Session& s) {
    auto* store = s.rt->system<engine::DesktopSettingsStore>();
    if (!store) return;
    engine::Window& w = *s.window;
    engine::DesktopSettings d = store->settings();
    if (!s.desktopApplied) {
        s.desktopApplied = true;
        if (!s.opts.window) {
            int x = 0, y = 0, width = 0, height = 0;
            w.placement(x, y, width, height);
            if (d.windowX != engine::DesktopSettings::kUnplaced) {
                x = d.windowX;
                y = d.windowY;
            }
            w.place(x, y, d.windowWidth, d.windowHeight);
        }
        w.setFullscreen(d.fullscreen);
        s.fullscreenShown = w.fullscreen();
        return;
    }
    if (d.fullscreen != s.fullscreenShown) {
        w.setFullscreen(d.fullscreen);  // the settings screen asked
    } else if (w.fullscreen() != s.fullscreenShown) {
        d.fullscreen = w.fullscreen();  // a key switched it
    }
    s.fullscreenShown = w.fullscreen();
    d.fullscreen = w.fullscreen();
    if (!w.fullscreen() && !w.minimised()) {
        w.placement(d.windowX, d.windowY, d.windowWidth, d.windowHeight);
    }
    store->change(d);
}

// After `frames` frames: the game quit, --frames or --seconds is reached, or the script is done where
// neither limit is set.
bool runIsOver(Session& s, long frames) {
    const Options& opts = s.opts;
    return s.rt->quitRequested() || (opts.frames && frames >= *opts.frames) ||
           (opts.seconds && s.rt->time().unscaledTime() + 1e-9 >= *opts.seconds) ||
           (s.script && s.script->finished() && !opts.frames && !opts.seconds);
}

// --screenshot: the last frame, written before the swap shows it.
Exit takeScreenshot(Session& s) {
    std::string err;
    if (!s.render->screenshot(s.opts.screenshot, err)) {
        std::fprintf(stderr, "--screenshot: %s\n", err.c_str());
        return 1;
    }
    return {};
}

// Frames until the game quits, a limit is reached or the script is done.
Exit runFrames(Session& s) {
    engine::Runtime& rt = *s.rt;
    const Pacing pacing = pacingOf(s);
    FramePacer pacer(pacing.cap);
    engine::FrameClock clock;
    clock.tick();
    const engine::EventTargets targets{&rt, s.input, s.render};
    long frames = 0;
    bool shot = false;
    while (true) {
        if (s.window && !(s.recorder ? pumpRecorded(s, targets) : s.window->pumpEvents(targets))) rt.quit();
        if (s.window) syncDesktop(s);
        if (stopSignal) rt.quit();
        if (rt.quitRequested()) break;
        double dt = pacing.fixedClock ? pacing.fixedDt : clock.tick();
        if (!pacing.fixedClock && frames == 0) dt = pacing.fixedDt;
        // A recorded frame is played at its recorded length; a recorded run's own frames are whole
        // microseconds, which keeps the recording short and plays back exactly.
        if (!(s.script && s.script->feedRecordedFrame(rt, dt)) && s.recorder) dt = std::round(dt * 1e6) / 1e6;
        // A picture of the scene alone: the last frame of a run of known length is drawn without the
        // canvases.
        if (s.opts.screenshotSceneOnly && s.opts.frames && frames + 1 >= *s.opts.frames) {
            std::vector<engine::Canvas*> canvases;
            rt.findObjectsOfType(canvases);
            for (engine::Canvas* c : canvases) c->setEnabled(false);
        }
        frame(s, dt);
        ++frames;
        if (s.recorder) {
            s.recorder->endFrame(dt);
            if (rt.time().unscaledTime() - s.recordingSavedAt >= kRecordingSavePeriod) saveRecording(s);
        }
        const bool stop = runIsOver(s, frames);
        if (stop && s.window && !s.opts.screenshot.empty()) {
            if (Exit e = takeScreenshot(s)) return e;
            shot = true;
        }
        if (s.window) s.window->swap();
        if (stop) break;
        pacer.wait();
        // A minimised window's swap does not wait for the display; keep the loop from spinning.
        if (s.window && s.window->minimised()) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (!s.opts.screenshot.empty() && !shot) {
        std::fprintf(stderr, "--screenshot: the run ended before a frame was drawn\n");
        return 1;
    }
    return {};
}

// The game's quit notifications, then the runtime's shutdown.
void shutDown(Session& s) {
    engine::Runtime& rt = *s.rt;
    // A quit by the game itself ends a script as successfully as its last step would.
    if (s.script && rt.quitRequested() && !s.script->failed()) s.script->endByQuit();
    rt.notifyQuit();
    if (s.recorder) {
        s.input->setObserver(nullptr);
        saveRecording(s, true);
    }
    rt.shutdown();
    // The one wait for the disk: what the game saved is written, and shows in the trace, before it exits.
    if (auto* stores = rt.system<engine::Stores>()) stores->writer.drain();
}

// The trace and log files written whole, no stop signal, and the script (if any) done without failing.
int exitStatus(Session& s) {
    const Options& opts = s.opts;
    if (!s.rt->trace().close()) {
        std::fprintf(stderr, "--trace: could not write all of %s\n", opts.trace.c_str());
        return 1;
    }
    if (s.logFile && s.logFile->failed()) {
        std::fprintf(stderr, "--log-file: could not write all of %s\n", opts.logFile.c_str());
        return 1;
    }
    if (stopSignal) {
        std::fprintf(stderr, "Stopped by signal %d\n", static_cast<int>(stopSignal));
        return 128 + stopSignal;
    }
    if (s.script && s.script->failed()) {
        std::fprintf(stderr, "%s\n", s.script->failure().c_str());
        return 1;
    }
    if (s.script && !s.script->finished()) {
        std::fprintf(stderr, "script ended before its last step\n");
        return 1;
    }
    return 0;
}
}  // namespace

int run(const Options& opts) {
    Session s(opts);
    if (Exit e = openDisplay(s)) return *e;
    if (Exit e = buildRuntime(s)) return *e;
    if (Exit e = openDataFolder(s)) return *e;
    if (Exit e = openLogAndTrace(s)) return *e;
    s.rt->random().reseed(opts.seed);
    if (Exit e = loadScript(s)) return *e;
    if (Exit e = seedRecordedData(s)) return *e;
    addSystems(s);
    startRecording(s);
    if (Exit e = loadFirstScene(s)) return *e;
    if (Exit e = runFrames(s)) return *e;
    shutDown(s);
    return exitStatus(s);
}

}  // namespace app

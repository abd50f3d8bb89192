// What a save costs the frame it is made in, on a slow disk. Level 0 is played headless (null renderer,
// null audio, the vehicle driving in circles) three times in one process over a data folder whose fsyncs
// each sleep (a slow disk, put in through the file layer the saves write with):
//   never saving                 the baseline;
//   saving every frame           a coin earned each frame, so the settings record (the file and its last
//                                good copy) is saved every frame and the profile once a second, as the
//                                game saves: on the writer's thread;
//   saving, the frame waiting    the same saves, each frame waiting until its saves are on disk, which is
//                                what a save made on the main thread costs.
// Each prints the median, 99th percentile and worst frame, with the saves asked for and the writes that
// reached the disk, then the worst frame of each saving run over the baseline's. With --rounds N the
// first two runs take turns N times (the slow third runs once), and the worst frames compared are each
// run's median worst, so one stall of a loaded machine does not decide the comparison.
//
//   taskset -c 2 build/default/bin/gw_bench_saves [--frames N] [--fsync-ms MS] [--rounds N] [--unpaced]
//
// Frames start 1/60 s apart (--unpaced: back to back); each frame's time is its own work, the save it
// asks for included.
//
// Timings are compared only within one run of this program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/boot.hpp"
#include "app/game_setup.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/stores.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "state/coins.hpp"
#include "state/variables.hpp"

namespace {

// Every fsync (of a file or of its folder) takes `ms` longer than the disk under it.
struct SlowDisk : engine::FileLayer {
    double ms = 8;
    void wait() const { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }
    int syncFile(int fd) override {
        wait();
        return FileLayer::syncFile(fd);
    }
    int syncFolder(int fd) override {
        wait();
        return FileLayer::syncFolder(fd);
    }
};

enum class Saving { Never, OnTheWriter, FrameWaits };

struct Figures {
    double median = 0, p99 = 0, worst = 0;
    int asked = 0, written = 0;  // saves of the settings record asked for, and writes of it made
    double quitMs = 0;           // the wait for the writer at the end
};

// Level 0 from the menu, as the player gets there, then the gas held with the wheel turned.
bool startLevel0(engine::Runtime& rt, engine::Input& input) {
    if (!rt.loadBuildList() || !rt.loadScene(std::string("Intro"))) return false;
    for (int i = 0; i < 600 && rt.activeScene().name != "MenuScene"; ++i) rt.frame(1.0 / 60.0);
    if (!GameManager::Instance) return false;
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    Variables::selectedLevel = 0;
    if (!rt.loadScene(std::string("GamePlayScene"))) return false;
    for (int i = 0; i < 6 * 60; ++i) rt.frame(1.0 / 60.0);
    if (!References::Player || !References::Instance) return false;
    References::Instance->currentLevel.levelTime = 1e6f;  // the clock must not end the level mid-run
    input.feedKey(engine::KeyCode::W, true);
    input.feedKey(engine::KeyCode::A, true);
    return true;
}

bool play(Saving saving, int frames, bool paced, SlowDisk& disk, Figures& out) {
    char folder[] = "/tmp/gw-save-bench-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    bool ok = false;
    {
        engine::Registry reg;
        app::registerAll(reg);
        engine::Runtime rt(reg, app::findAssets(""));
        auto* input = rt.addSystem(std::make_unique<engine::Input>());
        app::GameSetup setup{folder, "", false, "", true, ""};
        setup.files = &disk;
        setup.heldSaves = saving == Saving::FrameWaits;
        app::attachGame(rt, setup);
        auto* render =
            rt.addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
        render->setScreenSize(1280, 720);
        rt.addSystem(std::make_unique<engine::SceneRenderer>(*render));
        rt.addSystem(std::make_unique<engine::UiSystem>(*render));
        auto* stores = rt.system<engine::Stores>();
        bool counting = false;
        rt.trace().setListener([&](const nlohmann::json& e) {
            if (!counting || e.value("file", "") != "DataBase") return;
            out.asked += e["event"] == "save_queued";
            out.written += e["event"] == "file_saved";
        });
        if (stores && startLevel0(rt, *input)) {
            for (int i = 0; i < 120; ++i) rt.frame(1.0 / 60.0);
            stores->writer.drain();  // the start-up's saves are behind us
            counting = true;
            std::vector<double> ms;
            ms.reserve(static_cast<size_t>(frames));
            // Frames start 1/60 s apart, as in a window at 60 fps, so the writer works beside them as it
            // does in play; a frame that waited for the disk starts the next one late.
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.0 / 60.0));
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; i < frames; ++i) {
                if (paced) {
                    next += period;
                    std::this_thread::sleep_until(next);
                }
                auto t0 = std::chrono::steady_clock::now();
                if (saving != Saving::Never) {
                    CoinBalances::change(CoinBalance::Coins, 1);
                    if (i % 60 == 0) CoinBalances::change(CoinBalance::totalCoins, 1);
                }
                rt.frame(1.0 / 60.0);
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            auto q0 = std::chrono::steady_clock::now();
            stores->writer.drain();
            out.quitMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - q0).count();
            std::sort(ms.begin(), ms.end());
            out.median = ms[ms.size() / 2];
            out.p99 = ms[ms.size() * 99 / 100];
            out.worst = ms.back();
            ok = true;
        }
        rt.shutdown();
        reg.resetStatics();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, rounds = 1;
    bool paced = true;
    SlowDisk disk;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--unpaced")
            paced = false;
        else if (i + 1 >= argc)
            break;
        else if (a == "--frames")
            frames = std::max(60, std::atoi(argv[++i]));
        else if (a == "--fsync-ms")
            disk.ms = std::max(0.0, std::atof(argv[++i]));
        else if (a == "--rounds")
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    struct Run {
        const char* name;
        Saving saving;
        std::vector<double> worst;  // one a round
    } runs[] = {{"never saving", Saving::Never, {}},
                {"saving every frame", Saving::OnTheWriter, {}},
                {"saving, the frame waiting", Saving::FrameWaits, {}}};
    std::printf("Level00 (driving), %d frames a run%s, every fsync %.1f ms slower, %d round%s\n", frames,
                paced ? " at 60 a second" : " back to back", disk.ms, rounds, rounds == 1 ? "" : "s");
    for (int round = 0; round < rounds; ++round) {
        for (Run& r : runs) {
            if (r.saving == Saving::FrameWaits && round > 0) continue;
            Figures f;
            if (!play(r.saving, frames, paced, disk, f)) {
                std::fprintf(stderr, "%s: level 0 did not start\n", r.name);
                return 1;
            }
            r.worst.push_back(f.worst);
            std::printf("%-26s median %.4f ms  p99 %.4f ms  worst %.4f ms", r.name, f.median, f.p99, f.worst);
            if (r.saving != Saving::Never)
                std::printf("  settings saves %d in %d writes  wait at quit %.1f ms", f.asked, f.written,
                            f.quitMs);
            std::printf("\n");
        }
    }
    auto medianWorst = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (int i = 1; i < 3; ++i)
        std::printf("%-26s worst frame %+.4f ms over never saving (median worst %.4f vs %.4f ms)\n",
                    runs[i].name, medianWorst(runs[i].worst) - medianWorst(runs[0].worst),
                    medianWorst(runs[i].worst), medianWorst(runs[0].worst));
    return 0;
}

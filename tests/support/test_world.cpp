/*
 * Builds the headless game that tests drive by hand, along with a temporary folder and shell
 * helpers. The constructor registers the component types and creates the runtime, attachGame adds
 * the rendering, UI and game systems, and the boot functions load scenes on top of that. Frames
 * run just when a test asks for them, so the game's time is under the test's control.
 */
#include "tests/support/test_world.hpp"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "app/boot.hpp"
#include "app/game_setup.hpp"
#include "engine/platform/stores.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/ui_system.hpp"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    for (;;) {
        // The pid separates test processes running side by side and the counter separates folders
        // within one process. create_directory returns false for a name that exists, and the loop
        // then tries the next one.
        fs::path p =
            fs::temp_directory_path() / ("gw-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& rel, const std::string& text) const {
    fs::path p = fs::path(path_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

std::string realAssets() { return std::string(GW_SOURCE_DIR) + "/assets"; }

int runCommand(const std::string& cmd, std::string& output) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool haveCommand(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

TestWorld::TestWorld(std::string assetsDir, std::function<void(engine::Registry&)> types) {
    app::registerAll(registry_);
    // Statics outlive a world, so they are reset here and again in the destructor; otherwise
    // values left by one test would reach the next.
    registry_.resetStatics();
    if (types) types(registry_);
    rt_ = std::make_unique<engine::Runtime>(registry_, std::move(assetsDir));
    logs_ = std::make_shared<engine::CaptureSink>();
    rt_->log().addSink(logs_);
    rt_->trace().setCapture(true);
    input_ = rt_->addSystem(std::make_unique<engine::Input>());
}

// The temp folder is a member, so it is removed after this body has run and the runtime is already
// gone.
TestWorld::~TestWorld() {
    rt_->shutdown();
    rt_.reset();
    registry_.resetStatics();
}

void TestWorld::attachGame() { attachGame(data_.path()); }

bool TestWorld::bootToStartUp() {
    attachGame();
    if (!rt_->loadBuildList() || !rt_->loadScene(1)) return false;
    step();
    return true;
}

bool TestWorld::bootToMenuScene() {
    if (!bootToStartUp()) return false;
    if (!stepUntil([&] { return rt_->activeScene().name == "MenuScene"; })) return false;
    step();
    return true;
}

// `done` is tested before the first frame, so a condition that already holds costs no frame.
bool TestWorld::stepUntil(const std::function<bool()>& done, double maxSeconds, double dt) {
    const double end = rt_->time().unscaledTime() + maxSeconds;
    while (!done()) {
        if (rt_->time().unscaledTime() >= end) return false;
        rt_->frame(dt);
    }
    return true;
}

void TestWorld::attachGame(const std::string& dataFolder, const std::string& glRenderer) {
    // The render system comes first because the scene renderer and the UI system are built with a
    // reference to it.
    auto* render =
        rt_->addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
    render->setScreenSize(1280, 720);
    rt_->addSystem(std::make_unique<engine::SceneRenderer>(*render));
    rt_->addSystem(std::make_unique<engine::UiSystem>(*render));
    app::GameSetup setup{dataFolder, "", false, "", true, ""};
    setup.heldSaves = true;
    setup.renderer = glRenderer;
    app::attachGame(*rt_, setup);
}

void TestWorld::finishSaves() {
    if (auto* stores = rt_->system<engine::Stores>()) stores->writer.drain();
}

bool TestWorld::click(const std::string& path) {
    engine::SceneObject* o = rt_->find(path);
    engine::Vec2 at;
    if (!o || !engine::ui::screenCenterOf(*o, at)) return false;
    input_->feedMousePosition(at);
    input_->feedMouseButton(0, true);
    step();
    input_->feedMouseButton(0, false);
    step();
    return true;
}

void TestWorld::run(double seconds, double dt) {
    // The small tolerance absorbs rounding in the summed steps: 60 frames of 1/60 may add up to
    // just under 1.0, which would otherwise cost a 61st frame.
    double end = rt_->time().unscaledTime() + seconds - 1e-9;
    while (rt_->time().unscaledTime() < end) rt_->frame(dt);
}

}  // namespace testing_support

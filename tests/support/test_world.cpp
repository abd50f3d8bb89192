#include "tests/support/test_world.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "app/boot.hpp"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    for (;;) {
        fs::path p = fs::temp_directory_path() /
                     ("gw-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                      std::to_string(rd() % 100000));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
}

TempDir::~TempDir() {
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

TestWorld::TestWorld(std::string assetsDir, std::function<void(engine::Registry&)> types) {
    app::registerAll(registry_);
    if (types) types(registry_);
    rt_ = std::make_unique<engine::Runtime>(registry_, std::move(assetsDir));
    logs_ = std::make_shared<engine::CaptureSink>();
    rt_->log().addSink(logs_);
    rt_->trace().setCapture(true);
    input_ = rt_->addSystem(std::make_unique<engine::Input>());
}

TestWorld::~TestWorld() {
    rt_->shutdown();
    rt_.reset();
}

void TestWorld::run(double seconds, double dt) {
    double end = rt_->time().unscaledTime() + seconds - 1e-9;
    while (rt_->time().unscaledTime() < end) rt_->frame(dt);
}

}  // namespace testing_support

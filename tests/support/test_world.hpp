#pragma once
// Test harness: a headless runtime over real or throwaway assets, a manual clock, key injection, and
// capture of log lines and trace events.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"

namespace testing_support {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes a file (creating folders) relative to the folder; returns its full path.
    std::string write(const std::string& rel, const std::string& text) const;

  private:
    std::string path_;
};

// The repository's own assets folder.
std::string realAssets();

// Runs a shell command line (tests only: fixed commands), collecting stdout and stderr together; the
// exit status, or -1 when it did not exit normally.
int runCommand(const std::string& cmd, std::string& output);
// Whether a program is on PATH.
bool haveCommand(const std::string& name);

class TestWorld {
  public:
    // `types` registers extra (test-only) component types after the game's own.
    explicit TestWorld(std::string assetsDir = realAssets(),
                       std::function<void(engine::Registry&)> types = {});
    ~TestWorld();

    engine::Runtime& rt() { return *rt_; }
    engine::Registry& registry() { return registry_; }
    engine::Input& input() { return *input_; }
    engine::CaptureSink& logs() { return *logs_; }
    const std::string& dataDir() const { return data_.path(); }

    // One frame of `dt` seconds of unscaled time.
    void step(double dt = 1.0 / 60.0) { rt_->frame(dt); }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) rt_->frame(dt);
    }
    // Frames of `dt` until `seconds` of unscaled time have passed.
    void run(double seconds, double dt = 1.0 / 60.0);
    // Frames until `done` holds, at most `maxSeconds` of unscaled time; whether it came to hold. Every
    // wait of the game (the advert start-up among them) runs on this clock, so this is how a test waits.
    bool stepUntil(const std::function<bool()>& done, double maxSeconds = 30, double dt = 1.0 / 60.0);
    void key(engine::KeyCode k, bool down) { input_->feedKey(k, down); }
    // Writes what the game asked to save since the last frame ended and reports it (file_saved), as the
    // end of a frame does: for a save made outside a frame. Nothing to do before attachGame.
    void finishSaves();

    // Makes this the game's world, as the program builds it headless: a null renderer, the UI, physics,
    // audio, the stores in the temp data folder, services, and the game's statics bound to them.
    void attachGame();
    // The same over another data folder (a second launch over the first one's files), with the GL
    // renderer a window's context would name (none: headless).
    void attachGame(const std::string& dataFolder, const std::string& glRenderer = "");
    // attachGame(), then the build list and the start-up scene (the persistent managers and the menu
    // canvas) and its first frame: where most game tests begin. False when a load fails.
    bool bootToStartUp();
    // bootToStartUp(), then frames until the start-up chain has gone on to the menu scene and that scene
    // has had its first frame (its start menu is shown): a test that shows a menu or opens a scene itself
    // starts here, or the start-up switch lands in the middle of it.
    bool bootToMenuScene();
    // Presses and releases finger 0 on the centre of a UI object found by path; false when it is missing
    // or not on screen. Takes two frames.
    bool click(const std::string& path);

  private:
    engine::Registry registry_;
    TempDir data_;
    std::unique_ptr<engine::Runtime> rt_;
    std::shared_ptr<engine::CaptureSink> logs_;
    engine::Input* input_ = nullptr;
};

// Every test world starts from a fresh application's statics.

}  // namespace testing_support

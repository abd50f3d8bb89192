#pragma once
// What the player did in a run, kept as a script that plays it back: one "frames" step listing every
// frame's length and the events fed before it (input of every device, the window's pause, focus and size
// changes), in order. Played headless with the run's seed (`--script FILE --seed N`), each frame takes
// its recorded length, so the game meets the same input at the same times and reaches the same events.
//
//   {"steps": [{"frames": [
//     0.016667,                                   a frame of that many seconds with nothing fed
//     [0.016667, ["size", 1280, 720], ["key", "W", 1]],
//     ...]}],
//    "recorded": {"seed": 1, "renderer": "...", "data": {"DataBase": "...", ...}, "frames": 2,
//                 "truncated": false}}
//
// "recorded" says how the run was started: its seed, the window's GL renderer (a software one starts a
// first launch at the lowest quality), and the save files the data folder held ("data"; none on a
// first launch), which playback puts into its own data folder, which must hold none of them. A script that
// has it plays as the windowed game does (adverts are shown and wait to be closed, as in a window), with that
// renderer's first-launch quality.
//
// Events: ["key", name, down], ["button", b, down] (mouse 0 left, 1 right, 2 middle), ["mouse", x, y],
// ["scroll", dy], ["touch", finger, x, y, down], ["accel", x, y, z], ["release"] (everything let go),
// ["pause", on], ["focus", on], ["size", w, h]; positions in pixels, origin bottom-left; down and on
// are 1 or 0.
//
// The text grows in buffers reserved at the start, so recording allocates nothing per frame; past
// kMaxBytes (or kMaxFrameEvents in one frame) the recording stops there and says "truncated": true,
// and plays back as far as it goes.
#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.hpp"

namespace engine {
class Log;
class SaveWriter;
}  // namespace engine

namespace app {

class Recorder : public engine::InputObserver {
  public:
    static constexpr size_t kMaxBytes = size_t{4} << 20;
    static constexpr size_t kMaxFrameEvents = 256;

    // `files`: the data folder's save files as the run found them ({"DataBase": text, ...}).
    explicit Recorder(uint64_t seed, const std::string& renderer = "",
                      const nlohmann::json& files = nlohmann::json::object(), size_t maxBytes = kMaxBytes);
    // The data folder's files a recording starts from, and most a file of them may hold.
    static const std::vector<std::string>& startFiles();
    static constexpr size_t kMaxStartFileBytes = size_t{1} << 20;

    void inputFed(const engine::InputEvent& e) override;
    void paused(bool on);
    void focused(bool on);
    void resized(int w, int h);
    // Closes the frame just run: its length and everything fed since the last one.
    void endFrame(double dt);

    // The whole recording so far as a script, into `out` (which keeps its room: no allocation once
    // it holds textBytes()).
    void text(std::string& out) const;
    size_t textBytes() const { return maxBytes_ + about_.size() + 512; }

    // Readies `writer` so that saving to `paths` allocates nothing on the game thread.
    void warm(engine::SaveWriter& writer, const std::vector<std::string>& paths) const;
    // Queues the recording so far, the same text into every one of `paths`, on the writer's thread; a
    // file that cannot be written is a warning in `log`. While the saves warmed are all still being
    // written, a save in play is skipped (false), as taking new room would allocate; `last` (the save at
    // quit) is made anyway.
    bool save(engine::SaveWriter& writer, const std::vector<std::string>& paths, engine::Log& log,
              bool last = false) const;
    long frames() const { return frames_; }
    bool truncated() const { return truncated_; }

  private:
    void event(const char* kind, const double* nums, size_t count, const char* name = nullptr);

    std::string about_;  // the "recorded" members known from the start
    size_t maxBytes_;
    std::string body_;     // the frames so far, one a line
    std::string pending_;  // the events since the last frame
    size_t pendingEvents_ = 0;
    long frames_ = 0;
    bool truncated_ = false;
};

}  // namespace app

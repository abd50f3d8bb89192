#pragma once
// Real frame time for the windowed loop: the time between ticks, never negative. With vsync the swap
// paces frames; without it (or when the swap returns at once, as on a hidden window) the clock sleeps up
// to a minimum frame time so the loop does not spin.
#include <chrono>

namespace engine {

class FrameClock {
  public:
    explicit FrameClock(double minFrameSeconds = 1.0 / 240.0) : min_(minFrameSeconds) {}
    // Seconds since the previous tick (0 on the first).
    double tick();

  private:
    using Clock = std::chrono::steady_clock;
    double min_;
    Clock::time_point last_{};
    bool started_ = false;
};

}  // namespace engine

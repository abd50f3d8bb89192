/*
 * Returns the steady-clock time between ticks, sleeping first when a tick comes sooner than the
 * minimum after the last one.
 */
#include "engine/platform/frame_clock.hpp"

#include <thread>

namespace engine {

double FrameClock::tick() {
    auto now = Clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0;
    }
    auto earliest = last_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(min_));
    if (now < earliest) {
        std::this_thread::sleep_until(earliest);
        // Read again so the returned time includes the sleep.
        now = Clock::now();
    }
    double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

}  // namespace engine

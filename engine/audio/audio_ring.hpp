#pragma once
// A single-producer, single-consumer ring of interleaved stereo frames: the main thread writes what it
// mixed, the device callback reads. Lock-free; the capacity is fixed at construction.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

class AudioRing {
  public:
    explicit AudioRing(size_t capacityFrames) : buf_(capacityFrames * 2), cap_(capacityFrames) {}

    size_t capacity() const { return cap_; }
    // Frames written and not yet read (exact for either side, a lower bound for the other).
    size_t size() const {
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }

    // Writes up to `frames`; returns how many fitted. Producer side only.
    size_t write(const float* stereo, size_t frames) {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t r = read_.load(std::memory_order_acquire);
        const size_t n = std::min(frames, cap_ - (w - r));
        for (size_t i = 0; i < n; ++i) {
            const size_t at = ((w + i) % cap_) * 2;
            buf_[at] = stereo[2 * i];
            buf_[at + 1] = stereo[2 * i + 1];
        }
        write_.store(w + n, std::memory_order_release);
        return n;
    }

    // Reads up to `frames`; returns how many were there. Consumer side only.
    size_t read(float* stereo, size_t frames) {
        const size_t r = read_.load(std::memory_order_relaxed);
        const size_t w = write_.load(std::memory_order_acquire);
        const size_t n = std::min(frames, w - r);
        for (size_t i = 0; i < n; ++i) {
            const size_t at = ((r + i) % cap_) * 2;
            stereo[2 * i] = buf_[at];
            stereo[2 * i + 1] = buf_[at + 1];
        }
        read_.store(r + n, std::memory_order_release);
        return n;
    }

  private:
    std::vector<float> buf_;
    size_t cap_;
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
};

}  // namespace engine

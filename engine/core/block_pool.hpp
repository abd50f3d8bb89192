#pragma once
// Kept memory blocks by size class: class c holds blocks of (Smallest << c) + Extra bytes. A block given
// back goes on its class's free list and is handed out again; nothing is returned to the system, so the
// pool stays at its peak. Safe to share between threads.
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace engine {

template <std::size_t Smallest, int Classes, std::size_t Extra = 0>
class BlockPool {
  public:
    // The class whose blocks hold n bytes (before Extra); -1 when n is larger than the largest.
    static int classOf(std::size_t n) {
        std::size_t size = Smallest;
        for (int c = 0; c < Classes; ++c, size <<= 1)
            if (n <= size) return c;
        return -1;
    }
    static std::size_t blockSize(int c) { return (Smallest << c) + Extra; }

    // A kept block of class c, else a new one from the heap (null when the heap has none).
    void* take(int c) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (Free* f = free_[c]) {
                free_[c] = f->next;
                return f;
            }
        }
        return std::malloc(blockSize(c));
    }
    void give(void* block, int c) {
        auto* f = static_cast<Free*>(block);
        std::lock_guard<std::mutex> hold(lock_);
        f->next = free_[c];
        free_[c] = f;
    }
    // `count` blocks of class c kept ahead, carved from one allocation.
    void reserve(int c, std::size_t count) {
        char* slab = static_cast<char*>(std::malloc(blockSize(c) * count));
        if (!slab) return;
        for (std::size_t i = 0; i < count; ++i) give(slab + i * blockSize(c), c);
    }

  private:
    struct Free {
        Free* next;
    };
    std::mutex lock_;
    Free* free_[Classes] = {};
};

}  // namespace engine

// Bullet's heap. Every pair of bodies that starts to touch builds a collision algorithm with its own
// small tables, and drops it when they part; in a busy scene that is heap traffic on every step. Freed
// blocks are kept here by size class and handed out again, so once a scene has run a while Bullet takes
// nothing new from the system. Kept blocks are never given back: the pool stays at the scene's peak.
// The small classes start with room for a busy scene's worth (pieces of a break tumbling over the
// ground, each pair of them building its tables), as Bullet sizes its own manifold pools up front, so a
// scene does not spend its first minutes growing the pool one block at a time.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "engine/core/block_pool.hpp"
#include "engine/physics/bullet_world.hpp"

namespace engine::detail {

namespace {

constexpr size_t kHeader = 16;  // keeps malloc's alignment for the caller
constexpr uint32_t kMagic = 0x67776270;

struct Header {
    uint32_t magic;
    int32_t sizeClass;  // -1: not pooled
};

// 32 bytes .. 64 KiB, each block with its header; larger blocks go straight to malloc.
using Pool = BlockPool<32, 12, kHeader>;
Pool gPool;

[[maybe_unused]] void* poolAlloc(size_t n) {
    const int c = Pool::classOf(n);
    void* block = c >= 0 ? gPool.take(c) : std::malloc(n + kHeader);
    if (!block) return nullptr;
    auto* h = static_cast<Header*>(block);
    h->magic = kMagic;
    h->sizeClass = c;
    return static_cast<char*>(block) + kHeader;
}

[[maybe_unused]] void poolFree(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kHeader;
    auto* h = reinterpret_cast<Header*>(block);
    if (h->magic != kMagic) {  // from Bullet's own allocator, before this one was installed
        std::free(p);
        return;
    }
    h->magic = 0;
    if (h->sizeClass < 0)
        std::free(block);
    else
        gPool.give(block, h->sizeClass);
}

}  // namespace

void installBulletAllocator() {
    // Sanitizer builds keep Bullet on malloc, where reuse after free is caught.
#if !defined(__SANITIZE_ADDRESS__)
    static std::once_flag once;
    std::call_once(once, [] {
        // The classes up to 256 bytes: 2,048 blocks each (1.1 MB).
        for (int c = 0; c < 4; ++c) gPool.reserve(c, 2048);
        btAlignedAllocSetCustom(poolAlloc, poolFree);
    });
#endif
}

}  // namespace engine::detail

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

#include "engine/physics/bullet_world.hpp"

namespace engine::detail {

namespace {

constexpr size_t kHeader = 16;  // keeps malloc's alignment for the caller
constexpr int kClasses = 12;    // 32 bytes .. 64 KiB; larger blocks go straight to malloc
constexpr uint32_t kMagic = 0x67776270;

struct Header {
    uint32_t magic;
    int32_t sizeClass;  // -1: not pooled
};
struct FreeBlock {
    FreeBlock* next;
};

std::mutex gLock;
FreeBlock* gFree[kClasses] = {};

int classOf(size_t n) {
    size_t size = 32;
    for (int c = 0; c < kClasses; ++c, size <<= 1)
        if (n <= size) return c;
    return -1;
}

[[maybe_unused]] void* poolAlloc(size_t n) {
    const int c = classOf(n);
    void* block = nullptr;
    if (c >= 0) {
        std::lock_guard<std::mutex> hold(gLock);
        if (FreeBlock* f = gFree[c]) {
            gFree[c] = f->next;
            block = f;
        }
    }
    if (!block) block = std::malloc((c >= 0 ? size_t(32) << c : n) + kHeader);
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
    if (h->sizeClass < 0) {
        std::free(block);
        return;
    }
    const int c = h->sizeClass;
    auto* f = reinterpret_cast<FreeBlock*>(block);
    std::lock_guard<std::mutex> hold(gLock);
    f->next = gFree[c];
    gFree[c] = f;
}

// Blocks of the classes up to 256 bytes, 2,048 of each (1.1 MB), carved from one slab per class.
constexpr int kReservedClasses = 4;
constexpr size_t kReservedBlocks = 2048;
[[maybe_unused]] void reserveSmallBlocks() {
    std::lock_guard<std::mutex> hold(gLock);
    for (int c = 0; c < kReservedClasses; ++c) {
        const size_t block = (size_t(32) << c) + kHeader;
        char* slab = static_cast<char*>(std::malloc(block * kReservedBlocks));
        if (!slab) return;
        for (size_t i = 0; i < kReservedBlocks; ++i) {
            auto* f = reinterpret_cast<FreeBlock*>(slab + i * block);
            f->next = gFree[c];
            gFree[c] = f;
        }
    }
}

}  // namespace

void installBulletAllocator() {
    // Sanitizer builds keep Bullet on malloc, where reuse after free is caught.
#if !defined(__SANITIZE_ADDRESS__)
    static std::once_flag once;
    std::call_once(once, [] {
        reserveSmallBlocks();
        btAlignedAllocSetCustom(poolAlloc, poolFree);
    });
#endif
}

}  // namespace engine::detail

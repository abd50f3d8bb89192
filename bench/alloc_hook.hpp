#pragma once
// Counts every heap allocation of the program that includes this (once, in its main file): all forms of
// operator new (plain, array, aligned, nothrow) and the C allocator (malloc, calloc, realloc and the
// aligned forms), which Bullet's allocator and C libraries use. glibc lets a program replace malloc; the
// replacements forward to glibc's own entry points.
//
// With GW_ALLOC_SITES=1 in the environment, a bench can also record where the allocations of a stretch
// come from (recordSites / printSites): call stacks as module+offset, for addr2line.
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

// The replaced operators pair the C allocator with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<uint64_t> gAllocations{0};

namespace alloc_hook {
// Frames kept per call stack: deep enough to reach the game code under the engine's shared paths.
inline constexpr int kDepth = 28;
struct Site {
    void* pc[kDepth];
    uint64_t count;
    uint64_t sinceFrame;  // of count, those of the frame under way (see frameDone)
};
inline std::atomic<bool> gRecording{false};
inline Site gSites[256];
inline int gSiteCount = 0;
inline thread_local bool tInside = false;
inline void note() {
    if (!gRecording.load(std::memory_order_relaxed) || tInside) return;
    tInside = true;
    void* f[kDepth] = {};
    backtrace(f, kDepth);
    int i = 0;
    while (i < gSiteCount && !std::equal(f, f + kDepth, gSites[i].pc)) ++i;
    if (i < gSiteCount) {
        ++gSites[i].count;
        ++gSites[i].sinceFrame;
    } else if (gSiteCount < 256) {
        std::copy(f, f + kDepth, gSites[gSiteCount].pc);
        gSites[gSiteCount].sinceFrame = 1;
        gSites[gSiteCount++].count = 1;
    }
    tInside = false;
}
// With countOnlyThisThread(), allocations on other threads (the save writer's, the background work's)
// go to gOtherThreads instead: a frame is what the game's thread does, and they do not hold it up.
inline std::atomic<uint64_t> gOtherThreads{0};
inline std::atomic<bool> gOneThread{false};
inline pthread_t gCountedThread{};
inline void countOnlyThisThread() {
    gCountedThread = pthread_self();
    gOneThread.store(true);
}
inline void count() {
    if (gOneThread.load(std::memory_order_relaxed) && !pthread_equal(pthread_self(), gCountedThread)) {
        gOtherThreads.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    note();
}
inline bool sitesWanted() {
    const char* v = std::getenv("GW_ALLOC_SITES");
    return v && *v == '1';
}
inline void recordSites(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2);  // its first call loads the unwinder, which allocates
        gSiteCount = 0;
    }
    gRecording.store(on);
}
// Ends a recorded frame: kept, its allocations stay in the sites; dropped (a frame found not to count
// once it has run), they are taken out again.
inline void frameDone(bool keep) {
    int n = 0;
    for (int i = 0; i < gSiteCount; ++i) {
        if (!keep) gSites[i].count -= gSites[i].sinceFrame;
        gSites[i].sinceFrame = 0;
        if (gSites[i].count > 0) gSites[n++] = gSites[i];
    }
    gSiteCount = n;
}
inline void printSites(const char* what, uint64_t frames) {
    std::sort(gSites, gSites + gSiteCount, [](const Site& a, const Site& b) { return a.count > b.count; });
    std::printf("allocation sites over %llu frames of %s:\n", static_cast<unsigned long long>(frames), what);
    std::fflush(stdout);
    for (int i = 0; i < gSiteCount && i < 40; ++i) {
        std::printf("  %llu allocations from\n", static_cast<unsigned long long>(gSites[i].count));
        std::fflush(stdout);
        backtrace_symbols_fd(gSites[i].pc, kDepth, STDOUT_FILENO);
    }
}
}  // namespace alloc_hook

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    alloc_hook::count();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    alloc_hook::count();
    return __libc_calloc(n, size);
}
// A realloc that moves or grows a block allocates; one that frees (size 0) does not count.
void* realloc(void* p, std::size_t n) {
    if (n) {
        alloc_hook::count();
    }
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t n) {
    alloc_hook::count();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    alloc_hook::count();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    alloc_hook::count();
    void* p = __libc_memalign(align, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

namespace alloc_hook {
// The operators count once, here, and take memory straight from glibc.
inline void* take(std::size_t n) {
    count();
    return __libc_malloc(n ? n : 1);
}
inline void* takeAligned(std::size_t n, std::align_val_t a) {
    count();
    return __libc_memalign(static_cast<std::size_t>(a), n ? n : 1);
}
// A one-off check that every entry point above really is the one the program calls: false when one of
// them did not count.
inline bool selfTest() {
    auto counted = [](auto&& f) {
        uint64_t before = gAllocations.load();
        f();
        return gAllocations.load() > before;
    };
    // Results go through a volatile so no allocation and its release can be folded away.
    void* volatile keep = nullptr;
    struct alignas(64) Wide {
        char bytes[64];
    };
    bool ok = true;
    ok &= counted([&] { keep = malloc(24); });
    ok &= counted([&] { keep = realloc(keep, 4096); });
    free(keep);
    ok &= counted([&] { keep = calloc(3, 8); });
    free(keep);
    ok &= counted([&] { keep = new int(1); });
    delete static_cast<int*>(keep);
    ok &= counted([&] { keep = new int[3]; });
    delete[] static_cast<int*>(keep);
    ok &= counted([&] { keep = new Wide; });
    delete static_cast<Wide*>(keep);
    ok &= counted([&] { keep = new Wide[2]; });
    delete[] static_cast<Wide*>(keep);
    ok &= counted([&] { keep = new (std::nothrow) Wide; });
    delete static_cast<Wide*>(keep);
    ok &= counted([&] { keep = ::operator new(16, std::nothrow); });
    ::operator delete(keep, std::nothrow);
    return ok;
}
}  // namespace alloc_hook

void* operator new(std::size_t n) {
    if (void* p = alloc_hook::take(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = alloc_hook::take(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return alloc_hook::take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return alloc_hook::take(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = alloc_hook::takeAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = alloc_hook::takeAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return alloc_hook::takeAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return alloc_hook::takeAligned(n, a);
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }

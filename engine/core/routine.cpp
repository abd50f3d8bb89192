#include "engine/core/routine.hpp"

#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/core/runtime.hpp"

namespace engine {

namespace {

// Kept coroutine frames by size class: 128 bytes .. 8 KiB, larger ones straight from the heap. Kept
// blocks are never given back. Sanitizer builds allocate every frame afresh, so a frame used after its
// routine ended is still caught.
constexpr int kFrameClasses = 7;
struct FreeFrame {
    FreeFrame* next;
};
std::mutex gFrameLock;
FreeFrame* gFreeFrames[kFrameClasses] = {};

int frameClass(std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    (void)n;
    return -1;
#else
    std::size_t size = 128;
    for (int c = 0; c < kFrameClasses; ++c, size <<= 1)
        if (n <= size) return c;
    return -1;
#endif
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t n) {
    const int c = frameClass(n);
    if (c < 0) return ::operator new(n);
    {
        std::lock_guard<std::mutex> hold(gFrameLock);
        if (FreeFrame* f = gFreeFrames[c]) {
            gFreeFrames[c] = f->next;
            return f;
        }
    }
    return ::operator new(std::size_t(128) << c);
}

void Routine::promise_type::operator delete(void* p, std::size_t n) noexcept {
    if (!p) return;
    const int c = frameClass(n);
    if (c < 0) {
        ::operator delete(p);
        return;
    }
    auto* f = static_cast<FreeFrame*>(p);
    std::lock_guard<std::mutex> hold(gFrameLock);
    f->next = gFreeFrames[c];
    gFreeFrames[c] = f;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.slot) p.slot->leaf = p.continuation;
        return p.continuation;
    }
    if (p.slot) p.slot->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = handle_.promise();
    child.slot = parent.promise().slot;
    child.continuation = parent;
    if (child.slot) child.slot->leaf = handle_;
    return handle_;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineSlot* s = h.promise().slot;
    if (!s) return;
    s->leaf = h;
    s->wait = kind;
    s->waitLength = length;
    s->waitFrame =
        kind == WaitKind::FixedStep ? s->runtime->time().fixedStepCount() : s->runtime->time().frameCount();
    s->waitStart = kind == WaitKind::RealSeconds ? s->runtime->time().realTime() : s->runtime->time().time();
}

}  // namespace engine

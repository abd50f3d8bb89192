#include "engine/core/routine.hpp"

#include <new>

#include "engine/core/block_pool.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {

// Kept coroutine frames: 128 bytes .. 8 KiB, larger ones straight from the heap. Sanitizer builds
// allocate every frame afresh, so a frame used after its routine ended is still caught.
BlockPool<128, 7> gFrames;

// The usual frames (up to 1 KiB) kept ahead from the start, so the first routines of a level do not
// grow the pool mid-play.
struct KeptFrames {
    KeptFrames() {
        for (int c = 0; c < 4; ++c) gFrames.reserve(c, 64);
    }
} gKeptFrames;

int frameClass(std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    (void)n;
    return -1;
#else
    return BlockPool<128, 7>::classOf(n);
#endif
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t n) {
    const int c = frameClass(n);
    if (c < 0) return ::operator new(n);
    void* p = gFrames.take(c);
    if (!p) throw std::bad_alloc();
    return p;
}

// Frees by the size class that operator new chose; both must use frameClass() so that a block
// returns to where it came from.
void Routine::promise_type::operator delete(void* p, std::size_t n) noexcept {
    if (!p) return;
    const int c = frameClass(n);
    if (c < 0)
        ::operator delete(p);
    else
        gFrames.give(p, c);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.slot) p.slot->leaf = p.continuation;
        return p.continuation;
    }
    // Only the outermost routine has no continuation, so only its end finishes the slot.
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
    // A fixed-step wait counts fixed steps, the other kinds count frames.
    s->waitFrame =
        kind == WaitKind::FixedStep ? s->runtime->time().fixedStepCount() : s->runtime->time().frameCount();
    s->waitStart = kind == WaitKind::RealSeconds ? s->runtime->time().realTime() : s->runtime->time().time();
}

}  // namespace engine

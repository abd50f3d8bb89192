#include "engine/core/routine.hpp"

#include "engine/core/runtime.hpp"

namespace engine {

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

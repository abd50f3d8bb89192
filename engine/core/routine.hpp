#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the runtime once per frame.
//
//   Routine Blink(Image& img) {
//       for (;;) { img.setEnabled(!img.enabled()); co_await seconds(0.5f); }
//   }
//   startRoutine(Blink(*image));
//
// A routine may await another routine (`co_await Other();`): the inner one runs to completion first.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
class Runtime;
struct RoutineSlot;

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, NextFrame, FixedStep };

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineSlot* slot = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from kept blocks: a routine started every time something breaks or lands
        // allocates nothing once as many have run at once as ever will.
        static void* operator new(std::size_t n);
        static void operator delete(void* p, std::size_t n) noexcept;
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}

  private:
    Handle handle_;
};

// What the scheduler keeps for one running routine (the outermost one and any nested ones it awaits).
struct RoutineSlot {
    Runtime* runtime = nullptr;
    Component* owner = nullptr;
    uint64_t ownerSerial = 0;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost routine, the one to resume
    WaitKind wait = WaitKind::None;
    double waitStart = 0.0;
    double waitLength = 0.0;
    uint64_t waitFrame = 0;
    uint32_t id = 0;
    bool running = false;  // inside its current step right now
    bool stopRequested = false;
    bool finished = false;
    bool inUse = false;
};

// Awaitables. Each records its wait in the routine's slot and suspends.
struct WaitAwaiter {
    WaitKind kind;
    double length;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Waits scaled time; always at least one frame.
inline WaitAwaiter seconds(double t) { return {WaitKind::Seconds, t}; }
// Waits unscaled real time; always at least one frame.
inline WaitAwaiter realSeconds(double t) { return {WaitKind::RealSeconds, t}; }
// Resumes in the routine phase of the next frame.
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0.0}; }
// Resumes right after the next fixed step's physics step.
inline WaitAwaiter fixedStep() { return {WaitKind::FixedStep, 0.0}; }

// A handle to a started routine, for stopRoutine(). Stale handles are harmless.
struct RoutineId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace engine

#pragma once
// Background work: jobs run one after another on a worker thread; each job's completion runs on the
// main thread at the start of a later frame, so completions may touch the world freely. Delays run on
// the service's own clock: the machine's steady clock in the shipped game; the runtime's unscaled
// clock (or a test's manual one) in tests and fixed-step runs, so a delay costs game time, not a sleep.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/system.hpp"

namespace engine {

class BackgroundWork : public System {
  public:
    // Seconds, never going back. Empty: the machine's steady clock.
    using Clock = std::function<double()>;
    explicit BackgroundWork(Clock clock = {});
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // `work` runs on the worker thread; `done` (may be empty) on the main thread once `work` returned.
    void run(std::function<void()> work, std::function<void()> done);
    // Runs `done` on the main thread at the next delivery (after the jobs queued before it), never inside
    // this call.
    void post(std::function<void()> done) { run({}, std::move(done)); }
    // Runs `done` on the main thread at the first delivery once `seconds` have passed on the service's
    // clock, never inside this call. Delays that fall due together run in the order they were asked for.
    void after(double seconds, std::function<void()> done);

    // Runs the completions of every finished job, in the order the jobs were queued. Returns how many.
    size_t deliver();
    void input(Runtime&) override { deliver(); }
    // The service's clock, in seconds: what delays and the waits that keep real time (a ping's round
    // trip) are measured by.
    double now() const;
    const Clock& clock() const { return clock_; }
    // Jobs and delays queued and not yet delivered.
    size_t pending() const;

  private:
    struct Job {
        std::function<void()> work, done;
    };
    struct Delay {
        double due;
        std::function<void()> done;
    };
    void workerLoop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queued_;
    std::vector<std::function<void()>> finished_;
    std::vector<Delay> delays_;  // in the order asked for; main thread only
    std::vector<std::function<void()>> dueNow_;
    Clock clock_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine

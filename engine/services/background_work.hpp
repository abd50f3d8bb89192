#pragma once
// Background work: jobs run one after another on a worker thread; each job's completion runs on the
// main thread at the start of a later frame, so completions may touch the world freely.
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
    BackgroundWork();
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // `work` runs on the worker thread; `done` (may be empty) on the main thread once `work` returned.
    void run(std::function<void()> work, std::function<void()> done);
    // Runs `done` on the main thread at the next delivery, never inside this call.
    void post(std::function<void()> done) { run({}, std::move(done)); }

    // Runs the completions of every finished job, in the order the jobs were queued. Returns how many.
    size_t deliver();
    void input(Runtime&) override { deliver(); }
    // Jobs queued and not yet delivered.
    size_t pending() const;

  private:
    struct Job {
        std::function<void()> work, done;
    };
    void workerLoop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queued_;
    std::vector<std::function<void()>> finished_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine

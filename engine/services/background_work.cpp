/*
 * Runs queued jobs on one worker thread and hands their completions back to the thread that calls
 * deliver(). A job moves from queued_ through running_ to finished_, all guarded by mutex_.
 */
#include "engine/services/background_work.hpp"

namespace engine {

BackgroundWork::BackgroundWork() : worker_([this] { workerLoop(); }) {}

BackgroundWork::~BackgroundWork() {
    {
        // Set under the lock, so the worker cannot miss it between testing the condition and going
        // to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for a job already running to return.
    worker_.join();
}

void BackgroundWork::run(std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back({std::move(work), std::move(done)});
    }
    wake_.notify_one();
}

void BackgroundWork::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;  // jobs left over are dropped with the application
        Job job = std::move(queued_.front());
        queued_.pop_front();
        ++running_;
        // Unlocked while the job runs, so run(), deliver() and pending() do not wait for it.
        lock.unlock();
        if (job.work) job.work();
        lock.lock();
        --running_;
        finished_.push_back(job.done ? std::move(job.done) : std::function<void()>([] {}));
    }
}

size_t BackgroundWork::deliver() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready.swap(finished_);
    }
    // A completion may queue more work; that is delivered at a later call.
    for (auto& f : ready) f();
    return ready.size();
}

size_t BackgroundWork::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size() + running_ + finished_.size();
}

}  // namespace engine

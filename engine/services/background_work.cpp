#include "engine/services/background_work.hpp"

#include "engine/core/steady_seconds.hpp"

namespace engine {

BackgroundWork::BackgroundWork(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = steadySeconds();
    worker_ = std::thread([this] { workerLoop(); });
}

double BackgroundWork::now() const { return clock_(); }

void BackgroundWork::after(double seconds, std::function<void()> done) {
    std::lock_guard<std::mutex> lock(mutex_);
    delays_.push_back({now() + seconds, std::move(done)});
}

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
        // Nothing to run and nothing ahead of it: it is finished now, so its delivery never waits for
        // the worker to be scheduled (on a loaded machine that could take any number of frames).
        if (!work && queued_.empty() && running_ == 0) {
            finished_.push_back(done ? std::move(done) : std::function<void()>([] {}));
            return;
        }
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
    // Delays that fell due join after the finished jobs; the kept buffer spares a frame's allocation.
    std::vector<std::function<void()>> due;
    due.swap(dueNow_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!delays_.empty()) {
            const double t = now();
            size_t kept = 0;
            for (auto& d : delays_) {
                if (d.due <= t)
                    due.push_back(std::move(d.done));
                else if (&delays_[kept] != &d)
                    delays_[kept++] = std::move(d);
                else
                    ++kept;
            }
            delays_.resize(kept);
        }
    }
    // A completion may queue more work or delays; those are delivered at a later call.
    for (auto& f : ready) f();
    for (auto& f : due) f();
    const size_t count = ready.size() + due.size();
    due.clear();
    if (dueNow_.empty()) dueNow_.swap(due);
    return count;
}

size_t BackgroundWork::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size() + running_ + finished_.size() + delays_.size();
}

}  // namespace engine

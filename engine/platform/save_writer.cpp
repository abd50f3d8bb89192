#include "engine/platform/save_writer.hpp"

#include "engine/platform/files.hpp"

namespace engine {

SaveWriter::SaveWriter(FileLayer* layer, bool held) : layer_(layer), held_(held) {
    worker_ = std::thread([this] { workerLoop(); });
}

SaveWriter::~SaveWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SaveWriter::save(const std::string& store, std::vector<File> files, Done done) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Only the last save in the queue may take newer content: one further ahead has saves of other
        // stores behind it, which must stay behind it.
        if (!queued_.empty() && queued_.back().store == store) {
            queued_.back().files = std::move(files);
            queued_.back().done = std::move(done);
            return;
        }
        if (queued_.size() >= kMaxWaiting) {
            // Held, nothing would make room: let the worker write what waits.
            if (held_) released_ = queued_.size();
            wake_.notify_one();
            room_.wait(lock, [this] { return queued_.size() < kMaxWaiting; });
        }
        queued_.push_back({store, std::move(files), std::move(done)});
    }
    wake_.notify_one();
}

void SaveWriter::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (!queued_.empty() && (!held_ || released_ > 0)); });
        // A quit never drops a save: the queue is written out first (the destructor waits for it).
        if (queued_.empty()) return;
        Job job = std::move(queued_.front());
        queued_.pop_front();
        if (released_ > 0) --released_;
        ++writing_;
        room_.notify_one();
        lock.unlock();
        Result r;
        for (const File& f : job.files) {
            if (!writeFileAtomic(f.path, f.text, &r.why, layer_)) break;
            ++r.written;
        }
        lock.lock();
        --writing_;
        finished_.push_back({std::move(job.done), std::move(r)});
        if (queued_.empty() && writing_ == 0) idle_.notify_all();
    }
}

size_t SaveWriter::deliver() {
    delivering_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_.empty()) return 0;
        delivering_.swap(finished_);
    }
    // A completion may queue another save; that one is delivered at a later call.
    for (Finished& f : delivering_)
        if (f.done) f.done(f.result);
    const size_t count = delivering_.size();
    delivering_.clear();
    return count;
}

void SaveWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (held_) released_ = queued_.size();
    wake_.notify_one();
    idle_.wait(lock, [this] { return queued_.empty() && writing_ == 0; });
}

size_t SaveWriter::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size() + writing_ + finished_.size();
}

}  // namespace engine

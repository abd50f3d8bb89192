#include "engine/platform/save_writer.hpp"

#include <algorithm>

#include "engine/platform/files.hpp"

namespace engine {

SaveWriter::SaveWriter(FileLayer* layer, bool held) : layer_(layer), held_(held) {
    queued_.reserve(kMaxWaiting + 1);
    spare_.reserve(kMaxSpare);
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

void SaveWriter::recycle(Job&& job) {
    job.done = nullptr;
    if (spare_.size() < kMaxSpare) spare_.push_back(std::move(job));
}

std::vector<SaveWriter::File> SaveWriter::recycledFiles(const std::string& store) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& j : spare_)
        if (j.store == store && !j.files.empty()) return std::move(j.files);
    return {};
}

void SaveWriter::warm(const std::string& store, size_t saves, size_t paths, size_t pathBytes,
                      size_t textBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < saves && spare_.size() < kMaxSpare; ++i) {
        Job j;
        j.store = store;
        j.files.resize(paths);
        for (File& f : j.files) {
            f.path.reserve(pathBytes);
            f.text.reserve(textBytes);
        }
        spare_.push_back(std::move(j));
    }
}

void SaveWriter::save(const std::string& store, std::vector<File> files, Done done) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Only the last save in the queue may take newer content: one further ahead has saves of other
        // stores behind it, which must stay behind it.
        if (!queued_.empty() && queued_.back().store == store) {
            std::swap(queued_.back().files, files);
            queued_.back().done = std::move(done);
            // The content taken over goes back to the store's spares, in one whose files were taken (or a
            // new one while the spares grow to what the store needs).
            auto holder = std::find_if(spare_.begin(), spare_.end(),
                                       [&](const Job& j) { return j.store == store && j.files.empty(); });
            if (holder != spare_.end())
                holder->files = std::move(files);
            else if (spare_.size() < kMaxSpare)
                spare_.push_back({store, std::move(files), nullptr});
            return;
        }
        if (queued_.size() >= kMaxWaiting) {
            // Held, nothing would make room: let the worker write what waits.
            if (held_) released_ = queued_.size();
            wake_.notify_one();
            room_.wait(lock, [this] { return queued_.size() < kMaxWaiting; });
        }
        // A spare of the same store lends its name (its files were taken by recycledFiles, or are
        // replaced), so the queued save copies no string.
        auto spare = std::find_if(spare_.begin(), spare_.end(),
                                  [&](const Job& j) { return j.store == store && j.files.empty(); });
        if (spare == spare_.end())
            spare =
                std::find_if(spare_.begin(), spare_.end(), [&](const Job& j) { return j.store == store; });
        if (spare != spare_.end()) {
            Job job = std::move(*spare);
            if (spare + 1 != spare_.end()) *spare = std::move(spare_.back());
            spare_.pop_back();
            job.files = std::move(files);
            job.done = std::move(done);
            queued_.push_back(std::move(job));
        } else {
            queued_.push_back({store, std::move(files), std::move(done)});
        }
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
        queued_.erase(queued_.begin());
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
        recycle(std::move(job));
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

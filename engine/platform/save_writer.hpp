#pragma once
// Saves off the main thread. A save is one or more whole files written atomically (writeFileAtomic: the
// temporary file, its fsync, the rename, the folder sync), one after another, on the writer's own thread.
// Saves are written in the order they were asked for, whichever files they hold. A save that is still
// waiting at the end of the queue when a newer one of the same store comes takes the newer content
// instead, so a store saved every frame on a slow disk is written as fast as the disk allows, never
// falling further behind; a save is never moved past one of another store, so files saved in an order
// reach the disk in that order. Saves of two stores made in turn faster than the disk takes them cannot
// be joined that way: past kMaxWaiting saves waiting, save() waits for the writer to make room, so such a
// storm runs at the disk's pace rather than queueing without end (play never comes near it).
//
// What became of a save runs on the main thread, at the next deliver() after the files are on disk (or
// one failed), never inside save(). The game delivers at the start of every frame and waits for the
// writer only at quit (drain()).
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class FileLayer;

// What a store tells about its saves. Saves are numbered from 1 in each store: `queued` runs when save n
// is asked for, `saved` once a save is on disk, with the number of the newest save it holds (a save that
// was taken over by a newer one never gets a `saved` of its own).
struct SaveHooks {
    std::function<void(int save)> queued;
    std::function<void(int save)> saved;
};

class SaveWriter {
  public:
    struct File {
        std::string path;
        std::string text;
    };
    struct Result {
        size_t written = 0;  // files on disk, in order, before the first that could not be written
        std::string why;     // why that one could not be, when one could not
    };
    using Done = std::function<void(const Result&)>;

    // `layer` null: the system's file calls. `held`: the writer starts nothing until wait() or drain()
    // asks for it, so a test decides when saves are written (the writing itself still happens on the
    // writer's thread).
    explicit SaveWriter(FileLayer* layer = nullptr, bool held = false);
    static constexpr size_t kMaxWaiting = 64;
    // Writes everything still queued, then stops; completions not yet delivered are dropped.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Files to fill for the next save of `store`, taken from one of its saves already written, so their
    // strings keep the room they had: a store that saves the same files again and again allocates
    // nothing on the main thread once warm() or its first saves have grown them. Empty when none is free.
    std::vector<File> recycledFiles(const std::string& store);
    // Readies `saves` saves of `store` for recycledFiles() and save(), each of `paths` files with room
    // for `pathBytes` of path and `textBytes` of text: done as the store loads, so even its first saves
    // in play allocate nothing.
    void warm(const std::string& store, size_t saves, size_t paths, size_t pathBytes, size_t textBytes);

    // Queues the files of the store named `store`. `done` (may be empty) runs on the main thread once
    // they are written, unless a newer save of the same store took this one's place first.
    void save(const std::string& store, std::vector<File> files, Done done);
    // Runs the completions of the saves written since the last call, in the order they were written.
    size_t deliver();
    // Blocks until every save queued so far is written or has failed (a wait for the disk: only at quit,
    // in tests, and before the files are read or removed on the main thread).
    void wait();
    // wait(), then deliver().
    size_t drain() {
        wait();
        return deliver();
    }
    bool held() const { return held_; }
    // Saves queued or being written, and completions not yet delivered.
    size_t pending() const;

  private:
    struct Job {
        std::string store;
        std::vector<File> files;
        Done done;
    };
    struct Finished {
        Done done;
        Result result;
    };
    void workerLoop();
    // Keeps a written (or taken-over) save's files and name for the store's next saves.
    void recycle(Job&& job);

    FileLayer* layer_;
    const bool held_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_, room_;
    // The waiting saves, oldest first, in room reserved up front (at most kMaxWaiting wait), and the
    // written ones kept for reuse: queueing a save allocates nothing.
    std::vector<Job> queued_;
    std::vector<Job> spare_;
    static constexpr size_t kMaxSpare = 16;
    std::vector<Finished> finished_;
    std::vector<Finished>
        delivering_;  // kept between calls, so a frame with nothing to deliver allocates nothing
    size_t writing_ = 0;
    size_t released_ = 0;  // held: saves the worker may still start
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine

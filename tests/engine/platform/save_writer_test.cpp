// The writer that takes saves off the main thread: the order files reach the disk in, saves taken over
// by newer ones, what is reported and when, failures, and the quit.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/files.hpp"
#include "engine/platform/save_writer.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using testing_support::TempDir;

namespace {

// A disk that notes what reaches it ("put a a1": file a renamed into place holding "a1"; "folder": a
// folder sync), can refuse to rename one file, and can hold the next rename until let go. The writer's
// completions note themselves in the same list ("done a1"), so one list shows the order of everything.
struct Disk : FileLayer {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> seen;
    std::string refuse;  // the file name whose rename fails
    bool hold = false, held = false;

    void note(std::string what) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(std::move(what));
    }
    std::vector<std::string> notes() {
        std::lock_guard<std::mutex> lock(m);
        return seen;
    }
    void waitUntilHeld() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return held; });
    }
    void letGo() {
        {
            std::lock_guard<std::mutex> lock(m);
            hold = false;
        }
        cv.notify_all();
    }
    int renameFile(const char* from, const char* to) override {
        const std::string name = std::filesystem::path(to).filename().string();
        {
            std::unique_lock<std::mutex> lock(m);
            if (hold) {
                held = true;
                cv.notify_all();
                cv.wait(lock, [&] { return !hold; });
            }
            if (name == refuse) {
                errno = EIO;
                return -1;
            }
        }
        const std::string text = readFile(from).value_or("?");
        int r = FileLayer::renameFile(from, to);
        note("put " + name + " " + text);
        return r;
    }
    int syncFolder(int fd) override {
        note("folder");
        return FileLayer::syncFolder(fd);
    }
};

struct Writer : ::testing::Test {
    TempDir dir;
    Disk disk;
    std::string path(const char* name) const { return joinPath(dir.path(), name); }
    // Saves `text` as file `name`, the store named like the file.
    void save(SaveWriter& w, const char* name, const std::string& text) {
        w.save(name, {{path(name), text}}, [this, text](const SaveWriter::Result& r) {
            EXPECT_EQ(r.written, 1u);
            disk.note("done " + text);
        });
    }
};

using Notes = std::vector<std::string>;

TEST_F(Writer, SavesReachTheDiskInTheOrderAskedAndAWaitingOneTakesTheNewerContent) {
    SaveWriter w(&disk, true);
    save(w, "a", "a1");
    save(w, "b", "b1");  // b1 stays between a1 and a2: a2 and a3 may not join a1
    save(w, "a", "a2");
    save(w, "a", "a3");                 // a2 is still waiting at the end of the queue: a3 takes its place
    EXPECT_TRUE(disk.notes().empty());  // held: nothing is written until asked
    EXPECT_EQ(w.drain(), 3u);
    EXPECT_EQ(disk.notes(), (Notes{"put a a1", "folder", "put b b1", "folder", "put a a3", "folder",
                                   "done a1", "done b1", "done a3"}));
    EXPECT_EQ(readFile(path("a")), "a3");
    EXPECT_EQ(readFile(path("b")), "b1");
    EXPECT_EQ(w.pending(), 0u);
}

TEST_F(Writer, SavesMadeWhileOneIsOnItsWayAreWrittenOnceAsTheNewestAndReportedOnlyWhenDelivered) {
    SaveWriter w(&disk);
    disk.hold = true;
    save(w, "a", "a1");
    disk.waitUntilHeld();  // a1 is being written
    save(w, "a", "a2");
    save(w, "a", "a3");
    EXPECT_EQ(w.deliver(), 0u);
    disk.letGo();
    w.wait();
    // On disk, renamed and the folder synced, before anything is reported; reported at delivery only.
    EXPECT_EQ(disk.notes(), (Notes{"put a a1", "folder", "put a a3", "folder"}));
    EXPECT_EQ(w.deliver(), 2u);
    EXPECT_EQ(disk.notes(), (Notes{"put a a1", "folder", "put a a3", "folder", "done a1", "done a3"}));
    EXPECT_EQ(readFile(path("a")), "a3");
}

// A written save's files come back for its store's next save, with the room they had, and a save taken
// over by a newer one gives its files back too; warm() readies saves of a store before any is made.
TEST_F(Writer, WrittenSavesLendTheirFilesToTheSameStoresNextSavesOnly) {
    SaveWriter w(&disk, true);
    EXPECT_TRUE(w.recycledFiles("a").empty());  // nothing written yet
    std::string big(5000, 'x');
    save(w, "a", big);
    w.drain();
    EXPECT_TRUE(w.recycledFiles("b").empty());
    std::vector<SaveWriter::File> files = w.recycledFiles("a");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, path("a"));
    EXPECT_GE(files[0].text.capacity(), big.size());
    EXPECT_TRUE(w.recycledFiles("a").empty());  // lent out once
    files[0].text = "a2";
    w.save("a", std::move(files), nullptr);
    std::vector<SaveWriter::File> newer{{path("a"), "a3"}};
    w.save("a", std::move(newer), nullptr);  // takes a2's place; a2's files go back to the store
    EXPECT_EQ(w.recycledFiles("a").size(), 1u);
    w.drain();
    EXPECT_EQ(readFile(path("a")), "a3");

    w.warm("c", 2, 2, 64, 4096);
    for (int i = 0; i < 2; ++i) {
        std::vector<SaveWriter::File> c = w.recycledFiles("c");
        ASSERT_EQ(c.size(), 2u) << i;
        for (const SaveWriter::File& f : c) {
            EXPECT_GE(f.path.capacity(), 64u);
            EXPECT_GE(f.text.capacity(), 4096u);
        }
    }
    EXPECT_TRUE(w.recycledFiles("c").empty());
}

// Two stores saved in turn can never be joined; past the queue's bound the save waits for room (even held,
// where only it can let the writer go), and every save still reaches the disk, in order.
TEST_F(Writer, SavesOfTwoStoresInTurnPastTheBoundAreAllWrittenInOrder) {
    SaveWriter w(&disk, true);
    Notes want;
    const int saves = static_cast<int>(SaveWriter::kMaxWaiting) * 2 + 3;
    for (int i = 0; i < saves; ++i) {
        const char* name = i % 2 ? "b" : "a";
        save(w, name, std::to_string(i));
        want.push_back(std::string("put ") + name + " " + std::to_string(i));
        want.push_back("folder");
    }
    w.wait();
    EXPECT_EQ(disk.notes(), want);
    EXPECT_EQ(w.deliver(), static_cast<size_t>(saves));
}

TEST_F(Writer, AFileThatCannotBeWrittenStopsItsSaveThereAndSaysWhy) {
    const struct Case {
        const char* refuse;
        size_t written;
        Notes put;
    } cases[] = {
        {"", 2, {"put main m", "folder", "put copy m", "folder"}},
        {"copy", 1, {"put main m", "folder"}},
        {"main", 0, {}},  // the copy is not written over a file that was not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        std::filesystem::remove(path("main"));
        disk.seen.clear();
        disk.refuse = c.refuse;
        SaveWriter w(&disk, true);
        SaveWriter::Result got;
        bool done = false;
        w.save("main", {{path("main"), "m"}, {path("copy"), "m"}}, [&](const SaveWriter::Result& r) {
            got = r;
            done = true;
        });
        w.drain();
        ASSERT_TRUE(done);
        EXPECT_EQ(got.written, c.written);
        EXPECT_EQ(got.why.empty(), c.written == 2) << got.why;
        if (c.written < 2) {
            EXPECT_NE(got.why.find("cannot replace the file"), std::string::npos) << got.why;
        }
        EXPECT_EQ(disk.notes(), c.put);
        EXPECT_EQ(fileExists(path("main")), c.written > 0);
    }
}

TEST_F(Writer, AWriterGoingAwayWritesWhatIsStillQueuedFirst) {
    bool reported = false;
    {
        SaveWriter w(&disk, true);  // held and never drained: only the quit writes these
        save(w, "a", "a1");
        w.save("b", {{path("b"), "b1"}}, [&](const SaveWriter::Result&) { reported = true; });
    }
    EXPECT_EQ(readFile(path("a")), "a1");
    EXPECT_EQ(readFile(path("b")), "b1");
    EXPECT_EQ(disk.notes(), (Notes{"put a a1", "folder", "put b b1", "folder"}));
    EXPECT_FALSE(reported);  // nobody is left to tell
}

}  // namespace

// Reading and writing the player's files: only regular files, one damaged copy per original, stale
// temporaries, the data folder lock.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "engine/platform/files.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using testing_support::TempDir;

namespace {

// Passing 0 as the start position lets rfind match only at the very beginning, so this is a
// starts-with test whose true or false adds 1 or 0. Subfolders are not entered.
int countNamed(const std::string& folder, const std::string& prefix) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder))
        n += e.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}

TEST(Files, OnlyRegularFilesWithinTheLimitAreRead) {
    TempDir dir;
    dir.write("small", "12345");
    dir.write("sub/x", "");
    ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0644), 0);
    // The limit is inclusive: the five bytes of "12345" are read at limit 5 and refused at 4. A
    // path that runs through a regular file, such as small/below, counts as Missing, not as an
    // Error.
    struct Case {
        std::string path;
        size_t limit;
        FileRead::Status status;
        const char* why;
    } cases[] = {
        {dir.path() + "/small", 5, FileRead::Status::Ok, ""},
        {dir.path() + "/small", 4, FileRead::Status::Error, "larger than 4 bytes"},
        {dir.path() + "/missing", kMaxFileBytes, FileRead::Status::Missing, ""},
        {dir.path() + "/small/below", kMaxFileBytes, FileRead::Status::Missing, ""},
        {dir.path() + "/fifo", kMaxFileBytes, FileRead::Status::Error, "not a regular file"},  // never waits
        {dir.path() + "/sub", kMaxFileBytes, FileRead::Status::Error, "not a regular file"},
        {"/dev/zero", kMaxFileBytes, FileRead::Status::Error, "not a regular file"},  // never ends
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        FileRead r = readRegularFile(c.path, c.limit);
        EXPECT_EQ(r.status, c.status);
        // An empty expected text is found at position 0 of any string, so the Ok and Missing rows
        // check the status but say nothing about the message.
        EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
        if (r.ok()) {
            EXPECT_EQ(r.text, "12345");
        }
    }
}

TEST(Files, ADamagedFileIsCopiedOncePerDistinctOriginal) {
    TempDir dir;
    std::string p = dir.write("profile.kvs", "a : 1 : int ; broken");
    std::string first = keepDamagedCopy(p, "a : 1 : int ; broken");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(keepDamagedCopy(p, "a : 1 : int ; broken"), first);  // the same original again: no new copy
    EXPECT_EQ(countNamed(dir.path(), "profile.kvs.damaged-"), 1);
    // The file on disk still holds the first text, yet the second copy reads back as "also
    // broken": the copy is made from the text passed in, not from what the path holds at that
    // moment.
    std::string second = keepDamagedCopy(p, "a : 1 : int ; also broken");
    EXPECT_NE(second, first);
    EXPECT_EQ(countNamed(dir.path(), "profile.kvs.damaged-"), 2);
    EXPECT_EQ(*readFile(first), "a : 1 : int ; broken");
    EXPECT_EQ(*readFile(second), "a : 1 : int ; also broken");
}

TEST(Files, OnlyTheTemporariesOfInterruptedSavesAreRemoved) {
    TempDir dir;
    for (const char* stale : {".DataBase.tmp-123", ".profile.kvs.tmp-9", ".DataBase.lastgood.tmp-77"})
        dir.write(stale, "half a save");
    // Most of these miss the pattern by one detail: notes.tmp-12 lacks the leading dot, .x.tmp-
    // has no digits after the dash, and .x.tmp-12a has a letter after them. A looser match would
    // delete files of the player.
    const char* kept[] = {"DataBase",
                          "profile.kvs",
                          ".lock",
                          "notes.tmp-12",
                          ".x.tmp-",
                          ".x.tmp-12a",
                          "DataBase.damaged-20261223T050000Z"};
    for (const char* k : kept) dir.write(k, "keep");
    EXPECT_EQ(removeStaleTemporaries(dir.path()), 3);
    for (const char* k : kept) EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + k)) << k;
    // This prefix does not cover .DataBase.lastgood.tmp-77, so the removal of that one is shown
    // only by the count of three above.
    EXPECT_EQ(countNamed(dir.path(), ".DataBase.tmp"), 0);
    EXPECT_EQ(countNamed(dir.path(), ".profile.kvs.tmp"), 0);
}

TEST(Files, AtomicWritesAndMovesAsideLeaveNoTemporaryBehind) {
    TempDir dir;
    std::string p = dir.path() + "/DataBase";
    ASSERT_TRUE(writeFileAtomic(p, "one"));
    ASSERT_TRUE(writeFileAtomic(p, "two"));
    EXPECT_EQ(*readFile(p), "two");
    std::string moved = moveAside(p);
    ASSERT_FALSE(moved.empty());
    EXPECT_FALSE(pathExists(p));
    EXPECT_EQ(*readFile(moved), "two");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The one entry is the file moved aside. A leftover temporary, or an original that was copied
    // instead of moved, would make it two.
    EXPECT_EQ(entries, 1);
    std::string why;
    EXPECT_FALSE(writeFileAtomic(dir.path() + "/no/such/DataBase", "x", &why));
    EXPECT_NE(why.find("temporary"), std::string::npos) << why;
}

TEST(Files, TheDataFolderLockAdmitsOneHolderAtATime) {
    TempDir dir;
    // Starts as true so that the check after the first acquire proves that success writes false
    // here, and does not merely leave the variable untouched.
    bool busy = true;
    {
        FolderLock first;
        ASSERT_TRUE(first.acquire(dir.path(), &busy));
        EXPECT_FALSE(busy);
        // Both holders live in one process, so the lock has to belong to the FolderLock object. A
        // lock owned by the process as a whole would let the second one in.
        FolderLock second;
        EXPECT_FALSE(second.acquire(dir.path(), &busy));
        EXPECT_TRUE(busy);
    }
    FolderLock afterwards;  // released with its holder
    EXPECT_TRUE(afterwards.acquire(dir.path(), &busy));
}

}  // namespace

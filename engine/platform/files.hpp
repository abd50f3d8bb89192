#pragma once
// Whole-file reads and writes for the player's data. Every write is atomic: a temporary file in the same
// folder is written, flushed and synced, then renamed over the target and the folder synced, so a crash
// at any point leaves either the old file or the new one, never a torn one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Far above any save or content file the game writes or ships; a larger file is refused unread.
constexpr size_t kMaxFileBytes = 64u << 20;

struct FileRead {
    enum class Status { Ok, Missing, Error };
    Status status = Status::Missing;
    std::string text;  // the contents when Ok
    std::string why;   // the reason when Error
    bool ok() const { return status == Status::Ok; }
    bool missing() const { return status == Status::Missing; }
};

// Reads a regular file of at most `limit` bytes. Anything else that exists at the path (a FIFO, a device,
// a folder, a file that cannot be opened or read, or one past the limit) is an Error, never a wait.
FileRead readRegularFile(const std::string& path, size_t limit = kMaxFileBytes);
// The contents of a file, or nullopt when it is missing or cannot be read (see readRegularFile).
std::optional<std::string> readFile(const std::string& path);
// The calls of an atomic write that wait for the disk. The default makes the system calls; a bench or a
// test puts a slow or a failing disk in their place. Each answers as the system call does (0, or -1 with
// errno set). Called from whichever thread writes, so an implementation keeps no unguarded state.
class FileLayer {
  public:
    virtual ~FileLayer() = default;
    virtual int syncFile(int fd);
    virtual int renameFile(const char* from, const char* to);
    virtual int syncFolder(int folderFd);
    // The one that makes the system calls.
    static FileLayer& system();
};

// False (with a reason in `why`) when the file could not be written; the old file is then untouched.
// `layer` null: the system's calls.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string* why = nullptr,
                     FileLayer* layer = nullptr);
// True when something (of any kind) exists at the path.
bool pathExists(const std::string& path);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);
// Writes `original` (the file's text as it was read) to "<path>.damaged-<UTC timestamp>" unless a copy
// with exactly that text is already there. Returns the copy's path (new or existing), or an empty string
// when no copy could be written.
std::string keepDamagedCopy(const std::string& path, std::string_view original);
// Moves a damaged file aside under the same kind of name and syncs the folder; returns the new path or an
// empty string.
std::string moveAside(const std::string& path);
// Removes the temporaries that writeFileAtomic leaves behind when a save is interrupted; returns how many.
int removeStaleTemporaries(const std::string& folder);
// Creates the folder and its parents; true when it exists afterwards.
bool ensureFolder(const std::string& path);
// Whether a file can be made in the folder (one is made and removed again); false with the reason.
bool folderWritable(const std::string& folder, std::string* why = nullptr);
// The data folder: `option` if given, else $XDG_DATA_HOME/groundworks, else ~/.local/share/groundworks.
std::string dataFolder(const std::string& option);
// Joins a folder and a file name with one separator.
std::string joinPath(const std::string& folder, std::string_view name);

// An exclusive lock on a folder, held while the object lives (and released by the system if the process
// dies). Only one running game may own a data folder.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    // False when another process holds it (`busy` then true) or the lock file cannot be made; `why` then
    // says what is wrong in a few plain words (".lock is a folder, not a file", "it is read-only ...").
    bool acquire(const std::string& folder, bool* busy = nullptr, std::string* why = nullptr);

  private:
    int fd_ = -1;
};

}  // namespace engine

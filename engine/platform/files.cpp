/*
 * Reads and replaces whole data files through POSIX calls, and keeps damaged ones under a new name
 * beside the target. A write passes through writeAll into a hidden temporary, then through a
 * FileLayer for the file sync, the rename and the folder sync, with writeStep marking the
 * boundaries in between. keepDamagedCopy and moveAside both take their name from damagedName, but
 * the first goes on to writeFileAtomic and the second renames by itself. Reason texts are built
 * from errno, so errno has to survive any cleanup that runs before the text is made.
 */
#include "engine/platform/files.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Crash testing: with GW_KILL_AT_WRITE_STEP=N in the environment the process kills itself at the Nth
// step boundary of a write (around every fsync and rename), so a harness can stop it exactly there; it
// names the step on stderr first. Unset, this is one cached lookup and nothing else.
void writeStep(const char* what, const std::string& path) {
    static const long target = [] {
        const char* v = std::getenv("GW_KILL_AT_WRITE_STEP");
        return v && *v ? std::strtol(v, nullptr, 10) : 0L;
    }();
    if (target <= 0) return;
    // Saves are written on the writer thread, recoveries on the main one: one count for both.
    static std::atomic<long> count{0};
    // A complete writeFileAtomic passes four steps, so with N=6 and two writes in a row the
    // process dies in the second one, after its fsync and before its rename.
    const long now = ++count;
    if (now != target) return;
    std::fprintf(stderr, "write step %ld: %s %s\n", now, what, path.c_str());
    ::kill(::getpid(), SIGKILL);
}

// Reads errno at the moment of the call, so nothing that may change errno can come between the
// failure and this.
std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool syncFolder(const fs::path& folder, FileLayer& layer) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    bool ok = layer.syncFolder(dfd) == 0;
    // close() may overwrite errno, and the caller builds its message from it, so the sync's value
    // is put back afterwards.
    int e = errno;
    ::close(dfd);
    errno = e;
    return ok;
}

// A bare name such as "a.json" has an empty parent path, which open() would refuse, so it stands
// for the current folder.
fs::path folderOf(const std::string& path) {
    fs::path target(path);
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// removeStaleTemporaries finds leftovers by this mark and skips its five characters with a literal
// 5; change both together.
constexpr const char* kTmpMark = ".tmp-";

}  // namespace

int FileLayer::syncFile(int fd) { return ::fsync(fd); }
int FileLayer::renameFile(const char* from, const char* to) { return ::rename(from, to); }
int FileLayer::syncFolder(int folderFd) { return ::fsync(folderFd); }

FileLayer& FileLayer::system() {
    static FileLayer layer;
    return layer;
}

FileRead readRegularFile(const std::string& path, size_t limit) {
    FileRead r;
    // Drops any text gathered so far, so an Error result never carries part of a file.
    auto error = [&](std::string why) {
        r.status = FileRead::Status::Error;
        r.text.clear();
        r.why = std::move(why);
        return r;
    };
    // Non-blocking so a FIFO in the file's place cannot stall the open; it is refused just below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // No file, or a path whose parent is not a folder, returns the default status, Missing.
        // Other open failures are Errors, so callers can tell a first run from a file they must
        // not write over.
        if (errno == ENOENT || errno == ENOTDIR) return r;
        return error(errnoText("cannot open it"));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The message is made before close() so that it reports the errno of fstat.
        auto e = error(errnoText("cannot inspect it"));
        ::close(fd);
        return e;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return error("it is not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return error("it is larger than " + std::to_string(limit) + " bytes");
    }
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        // The buffer is always grown before a read, since a read of zero bytes would look like the
        // end of the file. With a limit of 10 and a 10-byte file it grows to 11: the next read
        // returns 0 if the file is still 10 bytes long, while an eleventh byte ends the loop and
        // is refused below.
        if (got == text.size()) {
            // The file may have grown since fstat: read on, but never past the limit.
            if (text.size() > limit) break;
            text.resize(std::min(limit + 1, text.size() + 4096));
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto e = error(errnoText("cannot read it"));
            ::close(fd);
            return e;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > limit) return error("it is larger than " + std::to_string(limit) + " bytes");
    // Cuts off the spare room added for the last read, and the tail if the file shrank after
    // fstat.
    text.resize(got);
    r.status = FileRead::Status::Ok;
    r.text = std::move(text);
    return r;
}

std::optional<std::string> readFile(const std::string& path) {
    FileRead r = readRegularFile(path);
    if (!r.ok()) return std::nullopt;
    return std::move(r.text);
}

// write() may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is repeated; another error returns false with errno still set for the caller.
static bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool writeFileAtomic(const std::string& path, std::string_view data, std::string* why, FileLayer* layer) {
    FileLayer& disk = layer ? *layer : FileLayer::system();
    auto fail = [&](const char* what) {
        if (why) *why = errnoText(what);
        return false;
    };
    fs::path target(path);
    fs::path folder = folderOf(path);
    // The temporary sits in the target's folder because rename() cannot cross file systems. For
    // "save.json" in process 4242 it is ".save.json.tmp-4242", the shape that
    // removeStaleTemporaries looks for.
    std::string tmp =
        (folder / ("." + target.filename().string() + kTmpMark + std::to_string(::getpid()))).string();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create a temporary file");
    bool written = writeAll(fd, data);
    if (written) writeStep("written, before fsync:", path);
    // The data must be on disk before the rename; otherwise a power cut could leave the new name
    // on a file whose contents never arrived. After a failed write the sync is skipped, so errno
    // still tells of the write.
    if (!written || disk.syncFile(fd) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        return fail("cannot write");
    }
    writeStep("synced, before rename:", path);
    // Some file systems report a write error only at close, so a failure here also stops the
    // rename.
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail("cannot close");
    }
    if (disk.renameFile(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail("cannot replace the file");
    }
    writeStep("renamed, before the folder sync:", path);
    // Until the folder is synced the rename itself may not survive a power cut.
    if (!syncFolder(folder, disk)) return fail("cannot sync the folder");
    writeStep("done:", path);
    return true;
}

// lstat does not follow links, so a dangling symbolic link counts as existing and damagedName will
// not pick its name.
bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Unlike pathExists this follows links and accepts regular files only; an error while looking
// reads as false.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// False covers both a missing path and a failed removal. An empty folder at the path is removed
// too.
bool removeFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

// Two files set aside within the same second would get one name, so "-1" to "-999" are tried after
// the plain stamp. When all are taken the result is empty, which callers treat as failure.
static std::string damagedName(const std::string& path) {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    for (int i = 0; i < 1000; ++i) {
        std::string dest = path + ".damaged-" + stamp + (i ? "-" + std::to_string(i) : "");
        if (!pathExists(dest)) return dest;
    }
    return {};
}

std::string keepDamagedCopy(const std::string& path, std::string_view original) {
    // One copy per distinct original: a file that stays damaged over many launches is kept once.
    fs::path target(path);
    const std::string prefix = target.filename().string() + ".damaged-";
    std::error_code ec;
    // A folder that cannot be listed ends the loop at once, and a new copy is then attempted.
    for (fs::directory_iterator it(folderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::error_code sec;
        // Comparing sizes first avoids reading copies that cannot match.
        if (!it->is_regular_file(sec) || it->file_size(sec) != original.size()) continue;
        FileRead same = readRegularFile(it->path().string());
        if (same.ok() && same.text == original) return it->path().string();
    }
    std::string dest = damagedName(path);
    if (dest.empty() || !writeFileAtomic(dest, original)) return {};
    return dest;
}

std::string moveAside(const std::string& path) {
    std::string dest = damagedName(path);
    if (dest.empty()) return {};
    // The rename stays within one folder, so the damaged bytes are neither read nor rewritten.
    writeStep("moving aside:", path);
    if (::rename(path.c_str(), dest.c_str()) != 0) return {};
    writeStep("moved aside, before the folder sync:", path);
    if (!syncFolder(folderOf(path), FileLayer::system())) return {};
    writeStep("moved aside:", path);
    return dest;
}

// A write in progress has a temporary of the same shape, and removing it would make that write's
// rename fail, so call this before writes to the folder begin.
int removeStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        size_t at = name.rfind(kTmpMark);
        // Takes only a leading dot, the mark and at least one digit up to the end:
        // ".save.json.tmp-4242" matches, ".save.json.tmp-" and ".save.json.tmp-42b" do not. The
        // last mark counts, so a target whose own name contains it still works.
        if (name.empty() || name[0] != '.' || at == std::string::npos || at + 5 == name.size()) continue;
        if (name.find_first_not_of("0123456789", at + 5) != std::string::npos) continue;
        std::error_code rec;
        if (it->is_regular_file(rec) && fs::remove(it->path(), rec)) ++removed;
    }
    return removed;
}

bool ensureFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that is already there, so the answer comes
    // from looking at the path afterwards.
    return fs::is_directory(path, ec);
}

std::string dataFolder(const std::string& option) {
    if (!option.empty()) return option;
    // An empty variable counts as unset. With neither variable set the folder is
    // "./.local/share/groundworks", relative to the current directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return joinPath(x, "groundworks");
    const char* home = std::getenv("HOME");
    return joinPath(joinPath(home && *home ? home : ".", ".local/share"), "groundworks");
}

std::string joinPath(const std::string& folder, std::string_view name) {
    // An empty folder gives the bare name; adding a separator would turn it into a path at the
    // root.
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

bool folderWritable(const std::string& folder, std::string* why) {
    const std::string probe = joinPath(folder, ".write-check-" + std::to_string(::getpid()));
    // O_EXCL ensures that the probe is a file made here, so the unlink below cannot delete one
    // that was there before.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Closing the descriptor gives up the lock. The .lock file stays: if it were deleted, a later
// process could lock a new file while another still held the old one.
FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::acquire(const std::string& folder, bool* busy, std::string* why) {
    if (busy) *busy = false;
    std::string path = joinPath(folder, ".lock");
    // O_CLOEXEC keeps a program started by the game from inheriting the descriptor and holding the
    // lock after the game ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        const int e = errno;
        if (why) {
            if (e == EISDIR)
                *why = ".lock is a folder, not a file";
            else if (e == EACCES || e == EPERM || e == EROFS)
                *why = std::string("it is read-only: ") + std::strerror(e);
            else
                *why = std::string("its lock file cannot be made: ") + std::strerror(e);
        }
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means that someone else holds the lock; other failures leave `busy`
        // false.
        if (busy) *busy = errno == EWOULDBLOCK;
        if (why) *why = errnoText("cannot lock");
        ::close(fd);
        return false;
    }
    // An earlier lock is given up only once the new one is held, so a failed acquire leaves it in
    // place. Acquiring the same folder twice fails as busy, because flock treats the two opens as
    // rivals.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace engine

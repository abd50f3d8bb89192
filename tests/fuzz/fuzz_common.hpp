#pragma once
// Shared by the fuzz targets: a scratch folder for the file-loading paths, and float comparison that
// treats every NaN as equal (the text form keeps NaN, not its payload).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzzing {

inline const std::string& scratch() {
    // Never destroyed, so the exit handler below can still use it.
    static const std::string* dir = [] {
        // A RAM folder when there is one: the stores sync every write.
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto* d = new std::string((base / ("gw-fuzz-" + std::to_string(::getpid()))).string());
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch(), ec);
        });
        return d;
    }();
    return *dir;
}

// Empties the scratch folder, so damaged copies of earlier inputs do not pile up. The readers put only
// files there, so each entry is unlinked as it is (remove_all would first try to open it as a folder).
inline void clearScratch() {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(scratch(), ec))
        if (::unlink(e.path().c_str()) != 0) std::filesystem::remove_all(e.path(), ec);
}

// Lays a file down for a reader to find, with one open, write and close: the readers' own durable writes
// (sync, rename, folder sync) are what is under test, not the way an input reaches the disk.
inline bool putFile(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && whole;
}

inline bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;  // also tells 0 from -0
}

// Stops the run with the failed condition's line, which the fuzzer's report then shows.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

}  // namespace fuzzing

#pragma once
// Whole-file reads and writes for the player's data. Every write is atomic: a temporary file in the same
// folder is written, flushed and synced, then renamed over the target and the folder synced, so a crash
// at any point leaves either the old file or the new one, never a torn one.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The contents of a file, or nullopt when it does not exist or cannot be read.
std::optional<std::string> readFile(const std::string& path);
// False (with a reason in `why`) when the file could not be written; the old file is then untouched.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string* why = nullptr);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path);
// Copies a damaged file to "<path>.damaged-<UTC timestamp>" (a new name each time) and returns that path,
// or an empty string when the copy failed.
std::string keepDamagedCopy(const std::string& path);
// Moves a damaged file aside under the same kind of name; returns the new path or an empty string.
std::string moveAside(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool ensureFolder(const std::string& path);
// The data folder: `option` if given, else $XDG_DATA_HOME/groundworks, else ~/.local/share/groundworks.
std::string dataFolder(const std::string& option);
// Joins a folder and a file name with one separator.
std::string joinPath(const std::string& folder, std::string_view name);

}  // namespace engine

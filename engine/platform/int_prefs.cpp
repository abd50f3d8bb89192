/*
 * Keeps named integers in a sorted map that mirrors one JSON object on disk. The first access of
 * any kind loads the file, and each set or effective delete then writes the whole map again,
 * through the writer if there is one. What load finds decides what save may do: an unreadable file
 * blocks saving for the run, while damaged contents are first set aside. setSaving therefore has
 * to be called before the first access to keep load from touching the disk.
 */
#include "engine/platform/int_prefs.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/save_writer.hpp"

namespace engine {

IntPrefs::IntPrefs(std::string filePath, Log* log) : path_(std::move(filePath)), log_(log) {}

void IntPrefs::load() {
    if (loaded_) return;
    // Set before reading, so a failed load is not tried again and later changes in memory are not
    // overwritten by the file.
    loaded_ = true;
    FileRead file = readRegularFile(path_);
    if (file.status == FileRead::Status::Error) {
        readOnly_ = true;
        if (log_)
            log_->error("The preferences file \"" + path_ + "\" cannot be read (" + file.why +
                        "); it is left untouched and not saved in this run");
        return;
    }
    // A missing file is an ordinary first run: the map stays empty and saving stays allowed.
    if (!file.ok()) return;
    // With exceptions off, broken text yields a discarded value, which is not an object, so it
    // takes the same branch as valid JSON of another kind such as [1].
    nlohmann::json j = nlohmann::json::parse(file.text, nullptr, false);
    if (!j.is_object()) {
        std::string moved = saving_ ? moveAside(path_) : std::string();
        if (log_)
            log_->error("The preferences file \"" + path_ + "\" is damaged; " +
                        (!saving_        ? std::string("it is left as it is (nothing is saved in this run)")
                         : moved.empty() ? std::string("it could not be moved aside")
                                         : "it was moved to \"" + moved + "\""));
        return;
    }
    int skipped = 0;
    // Unsigned values are tested on their own because 18446744073709551615 read as int64_t would
    // turn into -1 and pass. 2147483647 is kept, 2147483648 is skipped, and so is 3.0, which is
    // not stored as an integer.
    for (auto& [k, v] : j.items()) {
        // Only what a 32-bit integer holds; anything else would come back as another number.
        bool fits = v.is_number_integer() &&
                    (v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(INT32_MAX)
                                            : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX);
        if (fits) {
            values_[k] = static_cast<int>(v.get<int64_t>());
            continue;
        }
        ++skipped;
        if (log_) log_->warning("Skipping the preference '" + k + "': not a 32-bit integer");
    }
    if (skipped > 0) {
        // The next save writes only the entries that were accepted, so the skipped ones survive
        // only in this copy.
        std::string copy = saving_ ? keepDamagedCopy(path_, file.text) : std::string();
        if (log_)
            log_->error("The preferences file \"" + path_ + "\" has unreadable entries; " +
                        (!saving_       ? std::string("nothing is saved over it in this run")
                         : copy.empty() ? std::string("no copy could be kept")
                                        : "a copy is kept as \"" + copy + "\""));
    }
}

void IntPrefs::save() {
    if (readOnly_ || !saving_) return;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string text = j.dump(2) + "\n";
    if (writer_) {
        // The callback holds its own copies of the path and the log pointer, so it does not need
        // this object, though the log must still exist when it runs.
        writer_->save(path_, {{path_, std::move(text)}},
                      [log = log_, path = path_](const SaveWriter::Result& r) {
                          if (r.written != 1 && log)
                              log->warning("Could not write the preferences file \"" + path + "\": " + r.why);
                      });
        return;
    }
    std::string why;
    if (!writeFileAtomic(path_, text, &why) && log_)
        log_->warning("Could not write the preferences file \"" + path_ + "\": " + why);
}

int IntPrefs::getInt(std::string_view key, int def) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

// Saves even when the value is unchanged, so avoid calling it every frame.
void IntPrefs::setInt(std::string_view key, int value) {
    load();
    values_[std::string(key)] = value;
    save();
}

bool IntPrefs::hasKey(std::string_view key) {
    load();
    return values_.find(key) != values_.end();
}

void IntPrefs::deleteKey(std::string_view key) {
    load();
    // Deleting an absent key writes nothing.
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        save();
    }
}

}  // namespace engine

#include "engine/platform/int_prefs.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

namespace engine {

IntPrefs::IntPrefs(std::string filePath, Log* log) : path_(std::move(filePath)), log_(log) {}

void IntPrefs::load() {
    if (loaded_) return;
    loaded_ = true;
    auto text = readFile(path_);
    if (!text) return;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        std::string moved = moveAside(path_);
        if (log_)
            log_->error(
                "The preferences file \"" + path_ + "\" is damaged; " +
                (moved.empty() ? "it could not be moved aside" : "it was moved to \"" + moved + "\""));
        return;
    }
    for (auto& [k, v] : j.items())
        if (v.is_number_integer()) values_[k] = v.get<int>();
}

void IntPrefs::save() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string why;
    if (!writeFileAtomic(path_, j.dump(2) + "\n", &why) && log_)
        log_->warning("Could not write the preferences file \"" + path_ + "\": " + why);
}

int IntPrefs::getInt(std::string_view key, int def) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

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
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        save();
    }
}

}  // namespace engine

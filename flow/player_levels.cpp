/*
 * Answers which of the player's own levels is being played and keeps its best finish. The list and
 * the chosen index are static state shared by all callers; an index that fits no playable entry
 * means that a level of the game's own is played. A finish updates the entry in memory first and
 * is then written as a small JSON file, in the form parseBest reads.
 */
#include "flow/player_levels.hpp"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/stores.hpp"

const PlayerLevel* PlayerLevels::playing() {
    // choose() stores any index unchecked, so the range is tested at each use.
    if (chosen_ < 0 || static_cast<size_t>(chosen_) >= list_.size()) return nullptr;
    const PlayerLevel& l = list_[static_cast<size_t>(chosen_)];
    return l.playable() ? &l : nullptr;
}

std::string PlayerLevels::bestFileName(const std::string& levelFile) {
    std::string stem = levelFile;
    // The length test keeps a bare ".json" whole, which gives ".json.best" instead of a name with
    // an empty stem.
    if (stem.size() > 5 && stem.ends_with(".json")) stem.resize(stem.size() - 5);
    return stem + ".best";
}

float PlayerLevels::parseBest(const std::string& text) {
    nlohmann::json doc;
    engine::JsonTextError err;
    if (!engine::parseJsonText(text, doc, err) || !doc.is_object()) return -1;
    auto it = doc.find("bestTimeLeft");
    if (it == doc.end() || !it->is_number()) return -1;
    const double v = it->get<double>();
    // A hand-edited file cannot claim more than a day left, nor anything that is not a number.
    if (!std::isfinite(v) || v < 0 || v > 86400) return -1;
    return static_cast<float>(v);
}

bool PlayerLevels::recordFinish(engine::Runtime& rt, float timeLeft) {
    if (chosen_ < 0 || static_cast<size_t>(chosen_) >= list_.size()) return false;
    PlayerLevel& l = list_[static_cast<size_t>(chosen_)];
    // Written as !(timeLeft >= 0) so that NaN is refused too. A tie is no improvement, but a first
    // finish with 0 seconds left counts, since 0 is above the initial -1.
    if (!l.playable() || !(timeLeft >= 0) || timeLeft <= l.bestTimeLeft) return false;
    l.bestTimeLeft = timeLeft;
    auto* services = rt.system<engine::AppServices>();
    auto* stores = rt.system<engine::Stores>();
    // Without the services, or while the stores report a reason for not saving, the record holds
    // for this run only and the result is still true.
    if (!services || !stores || !stores->notSaving().empty()) return true;
    const std::string name = bestFileName(l.file);
    const std::string rel = std::string(kFolder) + "/" + name;
    const std::string path = engine::joinPath(engine::joinPath(services->dataFolder(), kFolder), name);
    nlohmann::json doc = {{"level", l.file}, {"bestTimeLeft", timeLeft}};
    std::vector<engine::SaveWriter::File> files;
    files.push_back({path, doc.dump(1) + "\n"});
    engine::Runtime* at = &rt;
    // The callback holds its own copy of `rel` and a plain pointer to the runtime, so it does not
    // depend on this function's locals. A failed write is only logged; the time in memory stays.
    stores->writer.save(rel, std::move(files), [at, rel](const engine::SaveWriter::Result& r) {
        if (!r.why.empty()) {
            at->log().warning("Could not write \"" + rel + "\": " + r.why);
            return;
        }
        if (at->trace().enabled()) at->trace().event("file_saved", {{"file", rel}, {"save", 1}});
    });
    return true;
}

void PlayerLevels::resetStatics() {
    list_.clear();
    chosen_ = -1;
}

/*
 * Copies the three link addresses out of a parsed configuration and returns the mutable statics to
 * their starting values.
 */
#include "state/constants.hpp"

#include <nlohmann/json.hpp>

void Constants::loadConfig(const nlohmann::json& config) {
    // Tested first because value() throws on JSON that is not an object; such a config counts as
    // having no links.
    auto links =
        config.is_object() ? config.value("links", nlohmann::json::object()) : nlohmann::json::object();
    auto get = [&](const char* key) {
        return links.is_object() && links.contains(key) && links[key].is_string()
                   ? links[key].get<std::string>()
                   : std::string();
    };
    rateUsURL = get("rateUs");
    moreGamesURL = get("moreGames");
    privacyPolicyURL = get("privacyPolicy");
}

void Constants::resetStatics() {
    currentVehicalSelection = 0;
    cameraIndex = 0;
    rateUsURL.clear();
    moreGamesURL.clear();
    privacyPolicyURL.clear();
}

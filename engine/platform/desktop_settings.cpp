#include "engine/platform/desktop_settings.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/save_writer.hpp"

namespace engine {

std::string DesktopSettings::toText() const {
    nlohmann::json j = nlohmann::json::object();
    nlohmann::json w = {{"width", windowWidth}, {"height", windowHeight}, {"fullscreen", fullscreen}};
    if (windowX != kUnplaced && windowY != kUnplaced) {
        w["x"] = windowX;
        w["y"] = windowY;
    }
    j["window"] = w;
    j["stickPattern"] = stickPattern;
    j["padDeadZone"] = padDeadZone;
    return j.dump(2) + "\n";
}

DesktopSettings DesktopSettings::fromText(const std::string& text, std::vector<std::string>& warnings) {
    DesktopSettings s;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        warnings.push_back("not a JSON object");
        return s;
    }
    auto whole = [&](const nlohmann::json& o, const char* key, int lo, int hi, int& out) {
        if (!o.contains(key)) return;
        const auto& v = o[key];
        if (v.is_number_integer() && v.get<double>() >= lo && v.get<double>() <= hi)
            out = v.get<int>();
        else
            warnings.push_back(std::string(key) + " must be a whole number from " + std::to_string(lo) +
                               " to " + std::to_string(hi));
    };
    if (j.contains("window")) {
        const auto& w = j["window"];
        if (!w.is_object()) {
            warnings.push_back("window must be an object");
        } else {
            whole(w, "width", kMinSize, kMaxSize, s.windowWidth);
            whole(w, "height", kMinSize, kMaxSize, s.windowHeight);
            int x = kUnplaced, y = kUnplaced;
            whole(w, "x", -kMaxPlace, kMaxPlace, x);
            whole(w, "y", -kMaxPlace, kMaxPlace, y);
            if ((x == kUnplaced) == (y == kUnplaced)) {
                s.windowX = x;
                s.windowY = y;
            } else {
                warnings.push_back("window x and y go together");
            }
            if (w.contains("fullscreen")) {
                if (w["fullscreen"].is_boolean())
                    s.fullscreen = w["fullscreen"].get<bool>();
                else
                    warnings.push_back("fullscreen must be true or false");
            }
        }
    }
    if (j.contains("stickPattern")) {
        const auto& p = j["stickPattern"];
        if (p == "ISO" || p == "SAE")
            s.stickPattern = p.get<std::string>();
        else
            warnings.push_back("stickPattern must be \"ISO\" or \"SAE\"");
    }
    if (j.contains("padDeadZone")) {
        const auto& d = j["padDeadZone"];
        if (d.is_number() && std::isfinite(d.get<double>()) && d.get<double>() >= 0 && d.get<double>() <= 0.9)
            s.padDeadZone = d.get<float>();
        else
            warnings.push_back("padDeadZone must be a number from 0 to 0.9");
    }
    return s;
}

DesktopSettingsStore::DesktopSettingsStore(std::string dataFolder, Log* log, SaveWriter* writer)
    : path_(joinPath(dataFolder, DesktopSettings::kFile)), log_(log), writer_(writer) {
    load();
}

void DesktopSettingsStore::load() {
    FileRead f = readRegularFile(path_, DesktopSettings::kMaxFileBytes);
    if (f.status == FileRead::Status::Missing) return;
    if (!f.ok()) {
        if (log_)
            log_->warning("The desktop settings \"" + path_ + "\" cannot be read (" + f.why +
                          "); using the defaults");
        saving_ = false;  // nothing is saved over a file that could not be read
        return;
    }
    std::vector<std::string> warnings;
    settings_ = DesktopSettings::fromText(f.text, warnings);
    for (const std::string& w : warnings)
        if (log_) log_->warning("The desktop settings \"" + path_ + "\": " + w + "; using the default");
}

void DesktopSettingsStore::change(const DesktopSettings& s) {
    if (s == settings_) return;
    std::vector<std::string> unused;
    // Held to the same bounds as a file read back.
    settings_ = DesktopSettings::fromText(s.toText(), unused);
    if (!saving_ || !writer_) return;
    writer_->save(path_, {{path_, settings_.toText()}},
                  [log = log_, path = path_](const SaveWriter::Result& r) {
                      if (r.written != 1 && log)
                          log->warning("Could not write the desktop settings \"" + path + "\": " + r.why);
                  });
}

}  // namespace engine

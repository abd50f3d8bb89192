/*
 * Converts the desktop settings to and from JSON text and keeps the current copy in step with a
 * file in the data folder. fromText starts from the defaults and takes over only what passes its
 * checks, adding warnings for what it refuses, so a partly wrong file still gives usable settings.
 * The store loads in its constructor; change passes new settings through toText and fromText
 * before handing the text to the save writer. A setting therefore has to be handled in both
 * functions under the same key, or change resets it to its default.
 */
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
    // The position is written only as a pair; leaving it out reads back as unplaced.
    if (windowX != kUnplaced && windowY != kUnplaced) {
        w["x"] = windowX;
        w["y"] = windowY;
    }
    j["window"] = w;
    j["stickPattern"] = stickPattern;
    j["padDeadZone"] = padDeadZone;
    nlohmann::json keys = nlohmann::json::object(), pad = nlohmann::json::object();
    for (size_t a = 0; a < Bindings::kActions; ++a) {
        const char* name = actionName(static_cast<Action>(a));
        // Empty slots are skipped, so an action with no keys is written as an empty list. That
        // differs from a missing action, which would get its default keys back.
        nlohmann::json list = nlohmann::json::array();
        for (KeyCode k : bindings.keys[a])
            if (k != KeyCode::None) list.push_back(keyName(k));
        keys[name] = list;
        const PadButton b = bindings.pad[a];
        // Null records "no button" for the same reason.
        pad[name] = b == PadButton::Count ? nlohmann::json(nullptr) : nlohmann::json(padButtonName(b));
    }
    j["keys"] = keys;
    j["padButtons"] = pad;
    return j.dump(2) + "\n";
}

DesktopSettings DesktopSettings::fromText(const std::string& text, std::vector<std::string>& warnings) {
    DesktopSettings s;
    // Exceptions are turned off, so malformed text comes back as a discarded value and fails the
    // object test below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        warnings.push_back("not a JSON object");
        return s;
    }
    // A missing key leaves `out` as it was, without a warning. The range is compared as double
    // before the conversion, so 5000000000 is refused rather than squeezed into an int; 1280.0 is
    // refused too, being no integer.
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
            // A refused or missing coordinate is still kUnplaced here. An x of 100 without a
            // usable y is therefore dropped with a warning, and the window stays unplaced.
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
        // A value that is not a string compares unequal to both names, so the conversion below
        // only meets strings.
        if (p == "ISO" || p == "SAE")
            s.stickPattern = p.get<std::string>();
        else
            warnings.push_back("stickPattern must be \"ISO\" or \"SAE\"");
    }
    if (j.contains("padDeadZone")) {
        const auto& d = j["padDeadZone"];
        // The type test comes first because converting a non-number would throw.
        if (d.is_number() && std::isfinite(d.get<double>()) && d.get<double>() >= 0 && d.get<double>() <= 0.9)
            s.padDeadZone = d.get<float>();
        else
            warnings.push_back("padDeadZone must be a number from 0 to 0.9");
    }
    // Bindings: an action the file leaves out keeps its default; a wrong one too, with a warning.
    if (j.contains("keys")) {
        const auto& keys = j["keys"];
        if (!keys.is_object()) warnings.push_back("keys must be an object");
        // The object test is repeated in the loop condition because key() throws on an array's
        // iterator.
        for (auto it = keys.begin(); keys.is_object() && it != keys.end(); ++it) {
            const std::string& name = it.key();
            const nlohmann::json& names = it.value();
            const Action a = actionFromName(name);
            if (a == Action::Count) {
                warnings.push_back("keys: no action " + name.substr(0, 40));
                continue;
            }
            std::array<KeyCode, Bindings::kKeysPerAction> bound{};
            // The size test guards the writes to `bound`. An empty list passes and clears the
            // action's keys.
            bool ok = names.is_array() && names.size() <= Bindings::kKeysPerAction;
            for (size_t i = 0; ok && i < names.size(); ++i) {
                bound[i] = names[i].is_string() ? keyFromName(names[i].get<std::string>()) : KeyCode::None;
                // The first unknown name ends the loop and refuses the whole list, so one good
                // name beside a bad one changes nothing.
                ok = bound[i] != KeyCode::None;
            }
            if (ok)
                s.bindings.keys[static_cast<size_t>(a)] = bound;
            else
                warnings.push_back("keys: " + name + " takes a list of up to 2 key names");
        }
    }
    if (j.contains("padButtons")) {
        const auto& pad = j["padButtons"];
        if (!pad.is_object()) warnings.push_back("padButtons must be an object");
        for (auto it = pad.begin(); pad.is_object() && it != pad.end(); ++it) {
            const std::string& name = it.key();
            const nlohmann::json& v = it.value();
            const Action a = actionFromName(name);
            // Count covers both an unknown name and a value that is not a string. Null ends up as
            // Count too, so it has to be tested before the warning branch to unbind the button.
            const PadButton b = v.is_string() ? padButtonFromName(v.get<std::string>()) : PadButton::Count;
            if (a == Action::Count)
                warnings.push_back("padButtons: no action " + name.substr(0, 40));
            else if (v.is_null())
                s.bindings.pad[static_cast<size_t>(a)] = PadButton::Count;
            else if (b == PadButton::Count)
                warnings.push_back("padButtons: " + name + " takes a pad button's name or null");
            else
                s.bindings.pad[static_cast<size_t>(a)] = b;
        }
    }
    return s;
}

// Either pointer may be null: without a log the warnings are dropped, without a writer changes
// stay in memory.
DesktopSettingsStore::DesktopSettingsStore(std::string dataFolder, Log* log, SaveWriter* writer)
    : path_(joinPath(dataFolder, DesktopSettings::kFile)), log_(log), writer_(writer) {
    load();
}

void DesktopSettingsStore::load() {
    FileRead f = readRegularFile(path_, DesktopSettings::kMaxFileBytes);
    // No file is a normal start: the defaults stand and saving is not turned off.
    if (f.status == FileRead::Status::Missing) return;
    if (!f.ok()) {
        if (log_)
            log_->warning("The desktop settings \"" + path_ + "\" cannot be read (" + f.why +
                          "); using the defaults");
        saving_ = false;  // nothing is saved over a file that could not be read
        return;
    }
    // Unlike an unreadable file, one with wrong contents does not stop saving, so the next change
    // replaces it.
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
    // The callback holds its own copy of the path and does not use the store, but the log must
    // still exist when the result arrives. One file is handed over, so any count but 1 is a
    // failure; settings_ keeps the new values even then.
    writer_->save(path_, {{path_, settings_.toText()}},
                  [log = log_, path = path_](const SaveWriter::Result& r) {
                      if (r.written != 1 && log)
                          log->warning("Could not write the desktop settings \"" + path + "\": " + r.why);
                  });
}

}  // namespace engine

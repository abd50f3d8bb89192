/*
 * Changes three desktop settings from buttons and mirrors them as text. Each handler copies the
 * store's current settings, edits one value, hands the copy back through change() and calls show()
 * at once; without a store it does nothing. show() reads the store afresh on every call, so
 * changes made elsewhere appear too.
 */
#include "ui/desktop_settings_panel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/desktop_settings.hpp"

void DesktopSettingsPanel::ToggleFullscreen() {
    auto* store = runtime().system<engine::DesktopSettingsStore>();
    if (!store) return;
    engine::DesktopSettings s = store->settings();
    s.fullscreen = !s.fullscreen;
    store->change(s);
    show();
}

void DesktopSettingsPanel::ChangeStickPattern() {
    auto* store = runtime().system<engine::DesktopSettingsStore>();
    if (!store) return;
    engine::DesktopSettings s = store->settings();
    s.stickPattern = s.stickPattern == "ISO" ? "SAE" : "ISO";
    store->change(s);
    show();
}

void DesktopSettingsPanel::ChangeDeadZone(float step) {
    auto* store = runtime().system<engine::DesktopSettingsStore>();
    if (!store) return;
    engine::DesktopSettings s = store->settings();
    // In whole hundredths, so repeated steps land on round values.
    s.padDeadZone = std::clamp(std::round((s.padDeadZone + step) * 100.0f) / 100.0f, 0.0f, 0.5f);
    store->change(s);
    show();
}

void DesktopSettingsPanel::show() {
    auto* store = runtime().system<engine::DesktopSettingsStore>();
    // Without a store the page shows default-made settings.
    const engine::DesktopSettings& s = store ? store->settings() : fallback_;
    // Texts are set only when they change: the page may stay open for many frames.
    auto put = [](engine::Text* t, const char* text) {
        if (t && t->text != text) t->text = text;
    };
    put(FullscreenState.get(), s.fullscreen ? "On" : "Off");
    // A pattern other than "SAE" reads as ISO.
    put(PatternState.get(), s.stickPattern == "SAE" ? "SAE" : "ISO");
    const int percent = static_cast<int>(std::lround(s.padDeadZone * 100));
    // Comparing the number avoids building a string every frame. The starting -1 matches no
    // percentage from 0 to 50, so the first call writes, and it is kept until a text exists to
    // take the value.
    if (DeadZoneState && percent != shownPercent_) {
        DeadZoneState->text = std::to_string(percent) + " %";
        shownPercent_ = percent;
    }
}

void DesktopSettingsPanel::describe(engine::TypeBuilder<DesktopSettingsPanel>& b) {
    GW_FIELD(b, FullscreenState);
    GW_FIELD(b, PatternState);
    GW_FIELD(b, DeadZoneState);
    b.op("ToggleFullscreen", &DesktopSettingsPanel::ToggleFullscreen);
    b.op("ChangeStickPattern", &DesktopSettingsPanel::ChangeStickPattern);
    b.op("ChangeDeadZone", &DesktopSettingsPanel::ChangeDeadZone);
}

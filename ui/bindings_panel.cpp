/*
 * Shows each action's bindings in its row and replaces one when the player picks a new key or
 * button. CaptureKey and CapturePad only arm a capture; update() then polls the input every frame,
 * stores a changed copy of the settings and ends the capture. Both paths finish in show(), which
 * rewrites the labels. Action::Count in capturing_ stands for no capture under way.
 */
#include "ui/bindings_panel.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/desktop_settings.hpp"

namespace {
// A null row, a missing child or a child without a Text all give null, so show() can skip that
// label.
engine::Text* textAt(engine::SceneObject* row, const char* path) {
    engine::SceneObject* o = row ? row->findChild(path) : nullptr;
    return o ? o->getComponent<engine::Text>() : nullptr;
}
}  // namespace

void BindingsPanel::CaptureKey(const std::string& action) {
    // Arming a second capture replaces the first, since one action and one device flag are held.
    capturing_ = engine::actionFromName(action);
    capturingPad_ = false;
    show(true);
}

void BindingsPanel::CapturePad(const std::string& action) {
    capturing_ = engine::actionFromName(action);
    capturingPad_ = true;
    show(true);
}

void BindingsPanel::ResetBindings() {
    // Drops a capture under way first, so the next key press cannot write over the restored
    // defaults.
    capturing_ = engine::Action::Count;
    if (auto* store = runtime().system<engine::DesktopSettingsStore>()) {
        engine::DesktopSettings s = store->settings();
        s.bindings = engine::Bindings::defaults();
        store->change(s);
    }
    show(true);
}

void BindingsPanel::onEnable() {
    capturing_ = engine::Action::Count;
    show(true);
}

void BindingsPanel::update() {
    auto* in = runtime().system<engine::Input>();
    auto* store = runtime().system<engine::DesktopSettingsStore>();
    if (capturing_ != engine::Action::Count && in && store) {
        const size_t a = static_cast<size_t>(capturing_);
        engine::DesktopSettings s = store->settings();
        // Escape in the same frame as pad B or Start does not cancel; the capture keeps waiting.
        if (in->getKeyDown(engine::KeyCode::Escape) && !in->getPadButtonDown(engine::PadButton::B) &&
            !in->getPadButtonDown(engine::PadButton::Start)) {
            capturing_ = engine::Action::Count;  // cancelled
        } else if (!capturingPad_) {
            const engine::KeyCode k = in->keyPressedThisFrame();
            if (k != engine::KeyCode::None && k != engine::KeyCode::Escape) {
                // From {W, E}, pressing Q gives {Q, E} and pressing E gives {E, None}; the old
                // first key is dropped.
                auto& keys = s.bindings.keys[a];
                // The new key first; the second stays unless it is the same key.
                keys = {k, keys[1] == k ? engine::KeyCode::None : keys[1]};
                store->change(s);
                capturing_ = engine::Action::Count;
            }
        } else {
            const engine::PadButton b = in->padButtonPressedThisFrame();
            // B and Start stay the back key everywhere, so they are not offered.
            if (b != engine::PadButton::Count && b != engine::PadButton::B && b != engine::PadButton::Start) {
                s.bindings.pad[a] = b;
                store->change(s);
                capturing_ = engine::Action::Count;
            }
        }
    }
    // Unforced, this picks up a finished capture's new label as well as bindings changed
    // elsewhere.
    show(false);
}

void BindingsPanel::show(bool force) {
    auto* store = runtime().system<engine::DesktopSettingsStore>();
    const engine::Bindings b = store ? store->settings().bindings : engine::Bindings::defaults();
    // Texts change only when a binding does: the page may stay open for many frames.
    if (!force && shownOnce_ && b == shown_ && shownCapture_ == capturing_) return;
    shown_ = b;
    shownCapture_ = capturing_;
    // Without this flag, bindings equal to the default-made shown_ would pass for already drawn.
    shownOnce_ = true;
    if (!Rows) return;
    for (size_t a = 0; a < engine::Bindings::kActions; ++a) {
        const auto action = static_cast<engine::Action>(a);
        // Rows are found by action name, so their order is free and an action without a row is
        // skipped.
        engine::SceneObject* row = Rows->findChild(engine::actionName(action));
        if (!row) continue;
        if (engine::Text* t = textAt(row, "Key/Label")) {
            std::string text;
            for (engine::KeyCode k : b.keys[a])
                if (k != engine::KeyCode::None)
                    text += (text.empty() ? "" : " / ") + std::string(engine::keyName(k));
            // The prompt hides the bound keys while this action waits; otherwise two keys read "W
            // / E" and none reads "-".
            t->text = capturing_ == action && !capturingPad_ ? "Press a key" : text.empty() ? "-" : text;
        }
        if (engine::Text* t = textAt(row, "Pad/Label"))
            t->text = capturing_ == action && capturingPad_  ? "Press a button"
                      : b.pad[a] == engine::PadButton::Count ? "-"
                                                             : engine::padButtonName(b.pad[a]);
    }
}

void BindingsPanel::describe(engine::TypeBuilder<BindingsPanel>& b) {
    GW_FIELD(b, Rows);
    b.op("CaptureKey", &BindingsPanel::CaptureKey);
    b.op("CapturePad", &BindingsPanel::CapturePad);
    b.op("ResetBindings", &BindingsPanel::ResetBindings);
}

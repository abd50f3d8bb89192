#pragma once
// The settings screen's desktop page: fullscreen, the excavator stick pattern (ISO or SAE) and the
// gamepad's dead zone, kept in the desktop settings file.
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/desktop_settings.hpp"
#include "engine/ui/text.hpp"

class DesktopSettingsPanel : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<DesktopSettingsPanel>& b);
    engine::Ref<engine::Text> FullscreenState, PatternState, DeadZoneState;

    void ToggleFullscreen();
    void ChangeStickPattern();
    // Moves the dead zone by the step (a button each way), within 0..0.5.
    void ChangeDeadZone(float step);

    void onEnable() override { show(); }
    void update() override { show(); }  // F11 may switch fullscreen while the page is open

  private:
    void show();
    engine::DesktopSettings fallback_;
    int shownPercent_ = -1;
};

#pragma once
// A gamepad button's badge on an on-screen control ("A" on Pick, "Start" on pause): shown while the
// player is using a pad, hidden while the mouse, keys or touch are in use.
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

class PadPrompt : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<PadPrompt>& b);
    engine::Ref<engine::SceneObject> Badge;
    void update() override;
    void onEnable() override { update(); }
};

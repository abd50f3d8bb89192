#pragma once
// The settings screen's bindings page: which key and which pad button does each action, one set for
// every machine. Pressing an action's key or pad field waits for the next key or pad button and binds
// it; Escape cancels. Kept in the desktop settings file.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/text.hpp"

class BindingsPanel : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<BindingsPanel>& b);
    // Its children are the rows, each named after its action, with "Key/Label" and "Pad/Label" texts.
    engine::Ref<engine::SceneObject> Rows;

    void CaptureKey(const std::string& action);
    void CapturePad(const std::string& action);
    void ResetBindings();

    void onEnable() override;
    void update() override;

  private:
    void show(bool force);
    engine::Action capturing_ = engine::Action::Count;
    bool capturingPad_ = false;
    engine::Bindings shown_{};
    engine::Action shownCapture_ = engine::Action::Count;
    bool shownOnce_ = false;
};

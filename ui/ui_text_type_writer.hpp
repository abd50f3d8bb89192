#pragma once
// Types its text out one character a frame each time it is enabled; enabled again mid-run, it shows the
// whole text at once.
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/text.hpp"

class UITextTypeWriter : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<UITextTypeWriter>& b);
    std::string defaultText;
    void awake() override;
    void onEnable() override;
    // Restarts the effect with the current defaultText (owners call it after changing the text).
    void Play();
    bool typing() const { return running; }

  private:
    engine::Routine PlayText();
    engine::Ref<engine::Text> txt;
    std::string story;
    bool running = false;
};

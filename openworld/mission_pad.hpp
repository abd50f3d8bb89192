#pragma once
// The mission panel of the HUD: tells what the offered mission asks and pays, and holds the vehicle still
// while it is read.
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/text.hpp"

class OpenWorldManager;

class MissionPad : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MissionPad>& b);
    engine::Ref<engine::Text> Description;
    engine::Ref<engine::Text> AmountAndTime;
    std::string des;
    std::string amount;

    void onEnable() override;
    void onDisable() override;

  private:
    engine::Ref<OpenWorldManager> OWM;
};

#pragma once
// Reports trigger entries on its object: an info log line "Trigger <name> entered by <other> (<tag>)"
// and a trace event "trigger_entered" {trigger, other, tag}. Test scenes and debugging use it.
#include <string>

#include "engine/core/component.hpp"

namespace engine {

class TriggerReporter : public Component {
  public:
    static void describe(TypeBuilder<TriggerReporter>& b);
    // Only colliders with this tag count, when set.
    std::string onlyTag;
    int entries() const { return entries_; }
    void onTriggerEnter(Collider& other) override;

  private:
    int entries_ = 0;
};

}  // namespace engine

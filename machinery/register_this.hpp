#pragma once
// A level's own action keys: hidden when they are created and handed to the level context, which shows
// and hides them with the rest of the gameplay controls. Created, not on their first frame: keys inside a
// group that the instructions hide before that frame would otherwise first run just as play shows them,
// and hide themselves for the rest of the run.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class RegisterThis : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<RegisterThis>& b);
    void awake() override;
};

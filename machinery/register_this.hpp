#pragma once
// A level's own action keys: hidden on their first frame and handed to the level context, which shows
// and hides them with the rest of the gameplay controls.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class RegisterThis : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<RegisterThis>& b);
    void start() override;
};

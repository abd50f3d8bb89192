#pragma once
// A volume where the easy scheme's pick and drop buttons apply: a bucket or tool inside it lets its
// machine play the action.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"

class EasyControlActionTrigger : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<EasyControlActionTrigger>& b);
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onDisable() override;

  private:
    void setAction(engine::Collider& other, bool can);
};

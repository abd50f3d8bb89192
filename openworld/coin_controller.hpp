#pragma once
// A coin to pick up in the open world: one coin into the balance, then it rises, shrinks and is gone.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class CoinController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CoinController>& b);

    void onTriggerEnter(engine::Collider& other) override;
    void update() override;

    bool taken() const { return canAnimate; }

  private:
    engine::Routine destroyLater();
    bool canAnimate = false;
};

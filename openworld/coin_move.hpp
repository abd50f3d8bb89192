#pragma once
// A HUD coin that flies to a target on the screen (the coin counter) and is gone after 3 seconds.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/layout_rect.hpp"

class CoinMove : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CoinMove>& b);

    void start() override;
    void update() override;

    void SetCoinsMove(engine::SceneObject* target);

  private:
    bool isCoinMove = false;
    engine::Ref<engine::LayoutRect> rectTransform;
    engine::Ref<engine::LayoutRect> targetTransform;
    float speed = 10;
};

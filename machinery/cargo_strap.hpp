#pragma once
// A load strapped to the bed it rides on: it keeps the place on its parent it was set down in, however
// the bed turns, brakes or rocks. It stays a body of its own, so it still touches what it is dragged into
// (the ground, for a trailer's load).
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class CargoStrap : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CargoStrap>& b);
    // How far (metres) and how much (degrees) the load may shift on the bed before the straps pull it back.
    float Slack = 0.005f;
    float AngleSlack = 0.2f;

    void start() override;
    void fixedUpdate() override;

  private:
    engine::Vec3 strappedAt_{0.0f};
    engine::Quat strappedTurn_{1, 0, 0, 0};
    bool strapped_ = false;
};

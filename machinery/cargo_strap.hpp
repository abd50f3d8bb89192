#pragma once
// A load strapped to the bed it rides on: it keeps the place on its parent it was set down in, however
// the bed turns, brakes or leans. Straps hold what driving asks of them, not a crash: when the bed's speed
// changes faster than BreakAcceleration (a collision, not a stop), they give way and the load goes on at
// the speed it had, as a body of its own that meets whatever it comes off onto (the ground, for a
// trailer's load).
#include <array>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class CargoStrap : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CargoStrap>& b);
    // How far (metres) and how much (degrees) the load may shift on the bed before the straps pull it back.
    float Slack = 0.005f;
    float AngleSlack = 0.2f;
    // The change of the bed's speed (m/s per second, over a tenth of a second) the straps hold.
    float BreakAcceleration = 15;

    bool holding() const { return strapped_ && !broken_; }

    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    struct Sample {
        double time = 0;
        engine::Vec3 velocity{0.0f};
    };
    engine::Vec3 strappedAt_{0.0f};
    engine::Quat strappedTurn_{1, 0, 0, 0};
    bool strapped_ = false;
    bool broken_ = false;
    // The bed's recent velocities, one a frame, oldest first once full.
    std::array<Sample, 16> samples_{};
    int sampleCount_ = 0;
    engine::Vec3 lastBedAt_{0.0f};
    bool bedKnown_ = false;
    double settledAt_ = 0;
};

#pragma once
// Frame time, fixed-step time, real time and the global time scale.
#include <cstdint>

namespace engine {

class Time {
  public:
    static constexpr float kMaximumDelta = 0.333f;

    // Scaled, capped frame time; inside a fixed step it is the fixed step's length.
    float delta() const { return inFixedStep_ ? fixedDelta_ : delta_; }
    float unscaledDelta() const { return unscaledDelta_; }
    float fixedDelta() const { return fixedDelta_; }
    void setFixedDelta(float d) { fixedDelta_ = d > 0.0001f ? d : 0.0001f; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    // Scaled time since start-up (the clock of waits and delayed calls).
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    // Real time since start-up.
    double realTime() const { return realTime_; }
    uint64_t frameCount() const { return frame_; }
    uint64_t fixedStepCount() const { return fixedSteps_; }
    bool inFixedStep() const { return inFixedStep_; }

  private:
    friend class Runtime;
    float delta_ = 0, unscaledDelta_ = 0, fixedDelta_ = 0.02f, timeScale_ = 1;
    double scaledDelta_ = 0, time_ = 0, unscaledTime_ = 0, realTime_ = 0, fixedTime_ = 0, accumulator_ = 0;
    uint64_t frame_ = 0, fixedSteps_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine

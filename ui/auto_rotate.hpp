#pragma once
// Turns its object at a steady rate while switched on, and counts the taps that start and stop it (the
// reward wheel's spinner).
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"

class AutoRotate : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<AutoRotate>& b);
    struct Vector3andSpace {
        static void describe(engine::RecordBuilder<Vector3andSpace>& b);
        engine::Vec3 value{0};
        engine::Space space = engine::Space::Self;
    };
    Vector3andSpace moveUnitsPerSecond;
    Vector3andSpace rotateDegreesPerSecond;
    bool ignoreTimescale = false;
    int iteration = 0;
    bool isRotate = false;

    void start() override;
    void update() override;

    void SetRotate(bool on) { isRotate = on; }
    void IncreaseIteration();
    float GetWheelIterations() const { return static_cast<float>(iteration); }

  private:
    float m_LastRealTime = 0;
};

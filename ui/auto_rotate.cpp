/*
 * Turns the object by its rate times the length of the frame while isRotate is on. That length is
 * the runtime's delta or, with ignoreTimescale, the gap between two real-time readings, the
 * earlier one kept in m_LastRealTime. start() takes the first reading, so the first gap is not
 * measured from zero.
 */
#include "ui/auto_rotate.hpp"

#include "engine/core/registration.hpp"

void AutoRotate::start() { m_LastRealTime = static_cast<float>(runtime().time().realTime()); }

void AutoRotate::update() {
    if (!isRotate) return;
    float dt = runtime().time().delta();
    if (ignoreTimescale) {
        const float now = static_cast<float>(runtime().time().realTime());
        dt = now - m_LastRealTime;
        m_LastRealTime = now;
    }
    // A rate of 90 degrees per second over a 0.02 second frame turns the object 1.8 degrees, about
    // the axes of the chosen space.
    transform().rotate(rotateDegreesPerSecond.value * dt, rotateDegreesPerSecond.space);
}

void AutoRotate::IncreaseIteration() {
    ++iteration;
    runtime().log().info("Iteration:" + std::to_string(iteration));
}

void AutoRotate::Vector3andSpace::describe(engine::RecordBuilder<Vector3andSpace>& b) {
    GW_FIELD(b, value);
    GW_FIELD(b, space);
}

void AutoRotate::describe(engine::TypeBuilder<AutoRotate>& b) {
    GW_FIELD(b, moveUnitsPerSecond);
    GW_FIELD(b, rotateDegreesPerSecond);
    GW_FIELD(b, ignoreTimescale);
    GW_FIELD(b, iteration);
    GW_FIELD(b, isRotate);
    b.op("SetRotate", &AutoRotate::SetRotate);
    b.op("IncreaseIteration", &AutoRotate::IncreaseIteration);
}

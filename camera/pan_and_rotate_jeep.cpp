/*
 * Turns or resizes one object from touches, and keeps a second component facing its target. The
 * update step counts frames with one finger down, turns the object by the sign of the finger's x
 * movement, and hands two fingers to the pinch. The late step then stores this frame's x, so the
 * next update compares neighbouring frames.
 */
#include "camera/pan_and_rotate_jeep.hpp"

#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"

void PanAndRotateJeep::update() {
    engine::Input* in = runtime().system<engine::Input>();
    if (!in || in->touchCount() == 0) {
        m_inc = 0;
        return;
    }
    if (!m_objecttorotate) return;
    if (in->touchCount() == 1) {
        float x = std::trunc(in->getTouch(0).position.x);
        if (m_inc == 0) m_firstpoint = m_secondpoint = x;
        ++m_inc;
        // The first ten frames only count. By frame 11 lateUpdate has stored frame 10's x, so
        // movement during the wait turns nothing.
        if (m_inc > 10) {
            m_secondpoint = x;
            if (m_firstpoint > m_secondpoint) _Rotating(true);
            if (m_firstpoint < m_secondpoint) _Rotating(false);
        }
    } else if (in->touchCount() == 2) {
        _Scaling();
    }
}

void PanAndRotateJeep::lateUpdate() {
    engine::Input* in = runtime().system<engine::Input>();
    if (m_inc >= 10 && in && in->touchCount() > 0) m_firstpoint = std::trunc(in->getTouch(0).position.x);
}

void PanAndRotateJeep::_Rotating(bool m_right) {
    // The finger sets the direction, not the speed: a 0.02 s frame turns 4 degrees.
    float deg = 200.0f * runtime().time().delta();
    m_objecttorotate->transform().rotate(engine::Vec3(0, m_right ? deg : -deg, 0));
}

void PanAndRotateJeep::_Scaling() {
    engine::Input* in = runtime().system<engine::Input>();
    const engine::Touch& a = in->getTouch(0);
    const engine::Touch& b = in->getTouch(1);
    engine::Vec2 d = a.position - b.position;
    float gap = std::sqrt(d.x * d.x + d.y * d.y);
    engine::Transform& t = m_objecttorotate->transform();
    // Either finger landing takes a new baseline, so later frames scale from it instead of
    // compounding.
    if (a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began) {
        initialFingersDistance = gap;
        initialScale = t.localScale();
        return;
    }
    if (a.phase != engine::TouchPhase::Moved && b.phase != engine::TouchPhase::Moved) return;
    if (initialFingersDistance <= 0) return;  // both fingers went down on one spot
    // A gap growing from 100 to 150 gives 1.5, so a scale of 1.5 would reach 2.25 and is held at
    // the default maximum of 2.
    float f = gap / initialFingersDistance;
    auto lo = static_cast<float>(m_minScale), hi = static_cast<float>(m_maxScale);
    t.setLocalScale(engine::Vec3(engine::clamp(initialScale.x * f, lo, hi),
                                 engine::clamp(initialScale.y * f, lo, hi),
                                 engine::clamp(initialScale.z * f, lo, hi)));
}

void PanAndRotateJeep::describe(engine::TypeBuilder<PanAndRotateJeep>& b) {
    GW_FIELD(b, m_objecttorotate);
    GW_FIELD(b, m_minScale);
    GW_FIELD(b, m_maxScale);
}

void View::update() {
    if (Target) transform().lookAt(Target->transform().position(), engine::Vec3(0, 1, 0));
}

void View::describe(engine::TypeBuilder<View>& b) { GW_FIELD(b, Target); }

#pragma once
// The showroom model under the finger: one finger held for more than ten frames turns it, two fingers
// pinch its size; and a camera kept looking at a target.
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class PanAndRotateJeep : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<PanAndRotateJeep>& b);
    engine::Ref<engine::SceneObject> m_objecttorotate;
    int m_minScale = 1;
    int m_maxScale = 2;
    void update() override;
    void lateUpdate() override;
    int oneTouchFrames() const { return m_inc; }

  private:
    void _Rotating(bool m_right);
    void _Scaling();
    float initialFingersDistance = 0;
    engine::Vec3 initialScale{1, 1, 1};
    float m_firstpoint = 0;
    float m_secondpoint = 0;
    int m_inc = 0;
};

class View : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<View>& b);
    engine::Ref<engine::SceneObject> Target;
    void update() override;
};

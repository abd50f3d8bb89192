#pragma once
// A touch orbit camera around the vehicle: one finger orbits, two fingers pinch the distance, the
// secondary mouse button pans. The camera turns only while finger 0 lies in the steering region (the
// screen without its left and bottom quarters); the distance glides on after the fingers lift.
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/render_types.hpp"

class mobileCameraControl : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<mobileCameraControl>& b);
    engine::Ref<engine::SceneObject> target;
    engine::Vec3 targetOffset{0};
    engine::Rect rectTransfor;
    float distance = 5;
    float maxDistance = 20;
    float minDistance = 0.6f;
    float xSpeed = 5;
    float ySpeed = 5;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    float zoomRate = 10;
    float panSpeed = 0.3f;
    float zoomDampening = 5;

    void start() override { Init(); }
    void onEnable() override;
    void lateUpdate() override;
    void Init();

    float wantedDistance() const { return desiredDistance; }
    float placedDistance() const { return currentDistance; }
    engine::Vec2 orbitAngles() const { return {xDeg, yDeg}; }

  private:
    static float ClampAngle(float angle, float min, float max);
    float xDeg = 0, yDeg = 0;
    float currentDistance = 15;
    float desiredDistance = 15;
    engine::Quat currentRotation{1, 0, 0, 0}, desiredRotation{1, 0, 0, 0}, rotation{1, 0, 0, 0};
    engine::Vec3 position{0};
    engine::Vec3 FirstPosition{0}, SecondPosition{0}, delta{0};
    engine::Vec3 lastOffset{0};
    engine::Vec3 lastOffsettemp{0};
    bool started_ = false;
};

#pragma once
// A camera looks along its object's +Z. Field of view is vertical, in degrees. Screen points are pixels
// with the origin at the bottom-left; a screen point's z is the distance in front of the camera along its
// forward axis (negative behind it). The main camera is the first enabled camera on an active object
// tagged "MainCamera". Several cameras draw in order of `depth`, lowest first.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/scene_slot.hpp"

namespace engine {

class RenderSystem;
class Runtime;

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 point(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Sky, SolidColor, DepthOnly };

class Camera : public Component {
  public:
    static void describe(TypeBuilder<Camera>& b);
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    // Normalised viewport (x, y, width, height) on the screen.
    Vec4 rect{0, 0, 1, 1};

    // The viewport in pixels and its aspect ratio.
    Rect pixelRect() const;
    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    Vec3 worldToScreenPoint(Vec3 world) const;
    // The inverse: a pixel position and a distance in front of the camera.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // From the near plane through a pixel.
    Ray screenPointToRay(Vec2 screen) const;
    // Normalised viewport coordinates (0..1 across the camera's rect).
    Vec3 worldToViewportPoint(Vec3 world) const;

    void onEnable() override;
    void onDisable() override;

    // The main camera, or null.
    static Camera* main(Runtime& rt);

  private:
    friend class SceneRenderer;
    ScreenInfo screen() const;
    mutable RenderSystem* rs_ = nullptr;
    mutable bool rsLooked_ = false;
    SceneSlot slot_;
};

}  // namespace engine

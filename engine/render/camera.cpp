/*
 * Turns a camera's transform and lens fields into view and projection matrices, and converts
 * points between world, viewport and pixels. Each conversion runs through the same chain: screen
 * size, pixel rect, aspect, projection. The matrices are rebuilt on every call, so they follow the
 * current fields. Cameras and lights also join the scene renderer here while enabled.
 */
#include "engine/render/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"

namespace engine {

ScreenInfo Camera::screen() const {
    // The flag is separate from the pointer so that a null result is remembered too, and the
    // lookup runs once.
    if (!rsLooked_) {
        rs_ = runtime().system<RenderSystem>();
        rsLooked_ = true;
    }
    return rs_ ? rs_->screen() : ScreenInfo{};
}

Rect Camera::pixelRect() const {
    ScreenInfo s = screen();
    float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    return Rect{rect.x * w, rect.y * h, rect.z * w, rect.w * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A viewport without height, as when there is no screen, counts as square and avoids a
    // division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    // Scale is left out, so a scaled parent does not stretch the view.
    Mat4 world = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
    // The clamps keep the projection finite: near 0 becomes 0.0001, and near 0.3 with far 0.1
    // gives a far plane of 0.301.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    return glm::perspectiveLH_NO(glm::radians(clamp(fieldOfView, 1e-2f, 179.0f)), aspect(), n, f);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec4 eye = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * eye;
    // Keeps the sign of w, so points behind the camera come out mirrored in x and y; callers tell
    // them by a negative z.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return Vec3((clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, eye.z);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 v = worldToViewportPoint(world);
    Rect r = pixelRect();
    return Vec3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    Ray ray = screenPointToRay(Vec2(screen));
    // z is the distance along the camera's forward axis, not along the ray.
    float along = glm::dot(ray.direction, transform().forward());
    // The ray starts on the near plane, so that depth is already covered: with near 0.3, z 10 and
    // `along` 0.8, it travels 9.7 / 0.8 = 12.125.
    Vec3 nearPoint = ray.origin;
    float nearDepth = glm::dot(nearPoint - transform().position(), transform().forward());
    return nearPoint + ray.direction * ((screen.z - nearDepth) / (along > 1e-6f ? along : 1e-6f));
}

Ray Camera::screenPointToRay(Vec2 screenPt) const {
    Rect r = pixelRect();
    // Maps pixels to -1..1: in a rect 640 wide from x 0, pixel 160 gives -0.5. An empty rect gives
    // the centre.
    float nx = r.width > 0 ? (screenPt.x - r.x) / r.width * 2 - 1 : 0;
    float ny = r.height > 0 ? (screenPt.y - r.y) / r.height * 2 - 1 : 0;
    Mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
    // Depth -1 is the near plane and 1 the far one, matching the NO projection; dividing by w
    // undoes the perspective.
    Vec4 a = inv * Vec4(nx, ny, -1, 1), b = inv * Vec4(nx, ny, 1, 1);
    Vec3 p0 = Vec3(a) / a.w, p1 = Vec3(b) / b.w;
    return Ray{p0, glm::normalize(p1 - p0)};
}

void Camera::onEnable() {
    if (auto* s = sceneRendererOf(runtime())) s->add(this);
}

void Camera::onDisable() {
    if (auto* s = sceneRendererOf(runtime())) s->remove(this);
}

Camera* Camera::main(Runtime& rt) {
    if (auto* s = sceneRendererOf(rt)) return s->mainCamera();
    // Without a scene renderer the tagged objects are searched directly.
    std::vector<SceneObject*> tagged;
    rt.findAllWithTag("MainCamera", tagged);
    for (SceneObject* o : tagged)
        if (auto* c = o->getComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

Vec3 Light::direction() const { return transform().forward(); }

void Light::onEnable() {
    if (auto* s = sceneRendererOf(runtime())) s->add(this);
}

void Light::onDisable() {
    if (auto* s = sceneRendererOf(runtime())) s->remove(this);
}

void Camera::describe(TypeBuilder<Camera>& b) {
    GW_FIELD(b, fieldOfView).range(1, 179);
    GW_FIELD(b, nearClipPlane).range(0.001, 1e5);
    GW_FIELD(b, farClipPlane).range(0.01, 1e6);
    GW_FIELD(b, depth);
    GW_FIELD(b, clearFlags);
    GW_FIELD(b, backgroundColor);
    GW_FIELD(b, rect).range(0, 1);
}

void Light::describe(TypeBuilder<Light>& b) {
    b.field("lightType", &Light::type);
    GW_FIELD(b, color);
    GW_FIELD(b, intensity).range(0, 100);
    GW_FIELD(b, range).range(0, 1e5);
    GW_FIELD(b, shadows);
    GW_FIELD(b, shadowStrength).range(0, 1);
}

}  // namespace engine

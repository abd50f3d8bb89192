/*
 * Turns one marker towards the main camera and scales another by its distance from it, both in
 * lateUpdate().
 */
#include "camera/look_at_camera.hpp"

#include "engine/core/registration.hpp"

void LookAtCamera::awake() {
    if (!camera) camera = runtime().findWithTag("MainCamera");
}

void LookAtCamera::lateUpdate() {
    // Repeats the awake() lookup until a camera turns up, so one created later is still found.
    if (!camera) camera = runtime().findWithTag("MainCamera");
    if (!camera) return;
    transform().lookAt(camera->transform().position());
    const engine::Vec3 e = transform().eulerAngles();
    transform().setEulerAngles({0, e.y, e.z});
}

void LookAtCamera::describe(engine::TypeBuilder<LookAtCamera>& b) { GW_FIELD(b, camera); }

void IconSizewithcameraWorld::start() {
    maincam = runtime().findWithTag("MainCamera");
    if (!maincam)
        runtime().log().error("IconSizewithcameraWorld on '" + object().name() + "': no main camera");
}

void IconSizewithcameraWorld::lateUpdate() {
    if (!maincam) return;
    // Scale grows linearly with distance: 222 units away gives 0.143, 444 units gives 0.286.
    const float s = glm::length(transform().position() - maincam->transform().position()) / 222 * 0.143f;
    transform().setLocalScale({s, s, s});
}

void IconSizewithcameraWorld::describe(engine::TypeBuilder<IconSizewithcameraWorld>&) {}

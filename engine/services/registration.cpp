#include "engine/services/registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/services/camera_inputs.hpp"
#include "engine/services/post_processing.hpp"
#include "engine/services/touch_pad.hpp"

namespace engine {

void TouchPad::describe(TypeBuilder<TouchPad>& b) {
    GW_FIELD(b, xSensitivity);
    GW_FIELD(b, ySensitivity);
}

}  // namespace engine

namespace engine::services {

void registerComponents(Registry& reg) {
    reg.add<PostProcessLayer>("PostProcessLayer");
    reg.add<PostProcessVolume>("PostProcessVolume");
    reg.add<TouchPad>("TouchPad");
    reg.add<OrbitCamera>("OrbitCamera");
    reg.add<InputHoldButton>("InputHoldButton");
}

}  // namespace engine::services

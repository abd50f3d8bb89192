/*
 * Adds camera, input, post-processing and radar components to a registry, each under a string
 * equal to its class name. Radar itself is a system, so it is not added here.
 */
#include "engine/services/registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/services/camera_inputs.hpp"
#include "engine/services/post_processing.hpp"
#include "engine/services/radar.hpp"

namespace engine::services {

void registerComponents(Registry& reg) {
    reg.add<PostProcessLayer>("PostProcessLayer");
    reg.add<PostProcessVolume>("PostProcessVolume");
    reg.add<OrbitCamera>("OrbitCamera");
    reg.add<InputHoldButton>("InputHoldButton");
    reg.add<RadarTarget>("RadarTarget");
    reg.add<RadarDisplay>("RadarDisplay");
}

}  // namespace engine::services

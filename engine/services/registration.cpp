#include "engine/services/registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/services/post_processing.hpp"

namespace engine::services {

void registerComponents(Registry& reg) {
    reg.type<PostProcessLayer>("PostProcessLayer");
    reg.type<PostProcessVolume>("PostProcessVolume")
        .field("ambientOcclusion", &PostProcessVolume::ambientOcclusion);
}

}  // namespace engine::services

#include "engine/services/registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/services/post_processing.hpp"

namespace engine::services {

void registerComponents(Registry& reg) {
    reg.add<PostProcessLayer>("PostProcessLayer");
    reg.add<PostProcessVolume>("PostProcessVolume");
}

}  // namespace engine::services

/*
 * Exposes the volume's ambient occlusion switch as a described field.
 */
#include "engine/services/post_processing.hpp"

#include "engine/core/registration.hpp"

namespace engine {

void PostProcessVolume::describe(TypeBuilder<PostProcessVolume>& b) { GW_FIELD(b, ambientOcclusion); }

}  // namespace engine

/*
 * Registers the weight list as a field; the change counter stays unregistered.
 */
#include "engine/anim/blend_shape_weights.hpp"

#include "engine/core/registration.hpp"

namespace engine {

void BlendShapeWeights::describe(TypeBuilder<BlendShapeWeights>& b) { GW_FIELD(b, weights); }

}  // namespace engine

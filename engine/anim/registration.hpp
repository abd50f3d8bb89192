#pragma once
// Registers the animation folder's component types, records and enumerations.
#include "engine/core/registry.hpp"

namespace engine::anim {

// Types: AnimationController, BlendShapeWeights, Tween; records AnimLayer, AnimState, AnimCurve,
// Keyframe, AnimEvent, AnimTransition; enumerations AnimProperty, KeyInterp, Ease, TweenKind.
void registerComponents(Registry& reg);

}  // namespace engine::anim

/*
 * Registers the animation enumerations with explicit name-to-number tables, then the records and
 * components by type and name alone. Unlike the enumerations, classes carry their own member
 * lists: Keyframe, AnimCurve and Tween each have a static describe() that names their fields, so a
 * new field of theirs is added there and not here.
 */
#include "engine/anim/registration.hpp"

#include "engine/anim/animation_controller.hpp"
#include "engine/anim/blend_shape_weights.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/registration.hpp"

namespace engine::anim {

void registerComponents(Registry& reg) {
    reg.enumeration<AnimProperty>(
        "AnimProperty", {{"Position", 0}, {"Rotation", 1}, {"Scale", 2}, {"BlendShape", 3}, {"Active", 4}});
    // Smooth is 1 and Step is 2, as in the KeyInterp declaration; the two must be changed
    // together.
    reg.enumeration<KeyInterp>("KeyInterp", {{"Linear", 0}, {"Smooth", 1}, {"Step", 2}});
    reg.enumeration<Ease>("Ease", {{"Linear", 0},
                                   {"InQuad", 1},
                                   {"OutQuad", 2},
                                   {"InOutQuad", 3},
                                   {"InCubic", 4},
                                   {"OutCubic", 5},
                                   {"InOutCubic", 6},
                                   {"InSine", 7},
                                   {"OutSine", 8},
                                   {"InOutSine", 9},
                                   {"InBack", 10},
                                   {"OutBack", 11}});
    reg.enumeration<TweenKind>("TweenKind", {{"Move", 0}, {"Punch", 1}, {"Fade", 2}});

    reg.add<Keyframe>("Keyframe");
    reg.add<AnimCurve>("AnimCurve");
    reg.add<AnimEvent>("AnimEvent");
    reg.add<AnimState>("AnimState");
    reg.add<AnimTransition>("AnimTransition");
    reg.add<AnimLayer>("AnimLayer");
    reg.add<AnimationController>("AnimationController");
    reg.add<BlendShapeWeights>("BlendShapeWeights");
    // Tween::describe() also names its four operations, so none are given here.
    reg.add<Tween>("Tween");
}

}  // namespace engine::anim

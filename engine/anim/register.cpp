/*
 * Describes the animation enumerations, records and components to the registry, spelling out each
 * member as a name paired with a member pointer. The calls run from the small value types up:
 * enumerations, then the key and curve records, then states, transitions and layers, and last the
 * components. The names are plain strings that the compiler does not compare with the members, so
 * renaming a member in C++ leaves its registered name as it was.
 */
#include "engine/anim/register.hpp"

#include "engine/anim/animation_controller.hpp"
#include "engine/anim/blend_shape_weights.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/registration.hpp"

namespace engine::anim {

void registerComponents(Registry& reg) {
    // The numbers are written by hand and must equal the enumerators in curve.hpp; inserting a
    // property there means changing this table too.
    reg.enumeration<AnimProperty>(
        "AnimProperty", {{"Position", 0}, {"Rotation", 1}, {"Scale", 2}, {"BlendShape", 3}, {"Active", 4}});
    reg.enumeration<KeyInterp>("KeyInterp", {{"Linear", 0}, {"Smooth", 1}, {"Step", 2}});
    // Ease leaves all but its first enumerator to implicit numbering, so these values depend on
    // declaration order: a curve inserted after OutQuad would shift InOutQuad from 3 to 4 and each
    // later entry with it.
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

    // interp belongs to the segment that starts at the key, so on the last key it has no effect on
    // evaluation.
    reg.record<Keyframe>("Keyframe")
        .field("time", &Keyframe::time)
        .field("value", &Keyframe::value)
        .field("interp", &Keyframe::interp);
    // AnimCurve::evaluate() reads just property and keys; path and index play no part in the value
    // it returns.
    reg.record<AnimCurve>("AnimCurve")
        .field("path", &AnimCurve::path)
        .field("property", &AnimCurve::property)
        .field("index", &AnimCurve::index)
        .field("keys", &AnimCurve::keys);
    reg.record<AnimEvent>("AnimEvent")
        .field("time", &AnimEvent::time)
        .field("call", &AnimEvent::call)
        .field("arg", &AnimEvent::arg);
    reg.record<AnimState>("AnimState")
        .field("name", &AnimState::name)
        .field("length", &AnimState::length)
        .field("speed", &AnimState::speed)
        .field("loop", &AnimState::loop)
        .field("curves", &AnimState::curves)
        .field("events", &AnimState::events);
    reg.record<AnimTransition>("AnimTransition")
        .field("from", &AnimTransition::from)
        .field("to", &AnimTransition::to)
        .field("trigger", &AnimTransition::trigger)
        .field("exitTime", &AnimTransition::exitTime)
        .field("duration", &AnimTransition::duration);
    reg.record<AnimLayer>("AnimLayer")
        .field("name", &AnimLayer::name)
        .field("weight", &AnimLayer::weight)
        .field("defaultState", &AnimLayer::defaultState)
        .field("states", &AnimLayer::states)
        .field("transitions", &AnimLayer::transitions);

    reg.type<AnimationController>("AnimationController")
        .field("layers", &AnimationController::layers)
        .field("speed", &AnimationController::speed)
        .op("Play", &AnimationController::Play)
        .op("SetTrigger", &AnimationController::SetTrigger)
        .op("ResetTrigger", &AnimationController::ResetTrigger);

    reg.type<BlendShapeWeights>("BlendShapeWeights").field("weights", &BlendShapeWeights::weights);

    // The public data members are all listed; the running state (elapsed time, captured start
    // pose, base scale) is private and left out. moveTo() is not among the operations, so it is
    // reached from C++ and not through this table.
    reg.type<Tween>("Tween")
        .field("kind", &Tween::kind)
        .field("target", &Tween::target)
        .field("duration", &Tween::duration)
        .field("delay", &Tween::delay)
        .field("easing", &Tween::easing)
        .field("unscaledTime", &Tween::unscaledTime)
        .field("playOnEnable", &Tween::playOnEnable)
        .field("local", &Tween::local)
        .field("movePosition", &Tween::movePosition)
        .field("moveRotation", &Tween::moveRotation)
        .field("fromCurrent", &Tween::fromCurrent)
        .field("fromPosition", &Tween::fromPosition)
        .field("toPosition", &Tween::toPosition)
        .field("fromRotation", &Tween::fromRotation)
        .field("toRotation", &Tween::toRotation)
        .field("toTransform", &Tween::toTransform)
        .field("punch", &Tween::punch)
        .field("fromAlpha", &Tween::fromAlpha)
        .field("toAlpha", &Tween::toAlpha)
        .field("fadeChildren", &Tween::fadeChildren)
        .field("onComplete", &Tween::onComplete)
        .op("Play", &Tween::Play)
        .op("Restart", &Tween::Restart)
        .op("Pause", &Tween::Pause)
        .op("Complete", &Tween::Complete);
}

}  // namespace engine::anim

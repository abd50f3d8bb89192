#pragma once
// Easing functions over t in 0..1 (clamped); every one maps 0 to 0 and 1 to 1. The Back curves overshoot.
namespace engine {

enum class Ease {
    Linear = 0,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
};

float ease(Ease e, float t);

}  // namespace engine

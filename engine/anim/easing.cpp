/*
 * Maps linear progress to eased progress with one closed formula per curve. The input is clamped
 * first, so callers may pass values outside 0..1 and the formulas can assume that range.
 */
#include "engine/anim/easing.hpp"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;  // the usual overshoot, about 10 %
}  // namespace

float ease(Ease e, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The second half is the first one mirrored; both give 0.5 at t = 0.5, so the curve
            // has no jump.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(t * kPi));
        case Ease::InBack:
            // Dips below zero before rising: at t = 0.5 this is 0.25 * (1.35079 - 1.70158), about
            // -0.088.
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + u * u * ((kBack + 1) * u + kBack);
        }
    }
    return t;
}

}  // namespace engine

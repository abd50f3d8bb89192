/*
 * Eases a screen element towards a target's anchored position once SetCoinsMove has supplied one,
 * and removes it on a timer that runs with or without a target.
 */
#include "openworld/coin_move.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"

void CoinMove::start() {
    rectTransform = getComponent<engine::LayoutRect>();
    runtime().destroy(&object(), 3);
}

void CoinMove::update() {
    if (!isCoinMove || !rectTransform || !targetTransform) return;
    // At speed 10 a delta of 0.02 covers a fifth of the remaining way; the cap keeps a frame
    // longer than 0.1 from overshooting.
    float t = std::min(1.0f, static_cast<float>(runtime().time().delta()) * speed);
    rectTransform->anchoredPosition =
        engine::lerp(rectTransform->anchoredPosition, targetTransform->anchoredPosition, t);
}

void CoinMove::SetCoinsMove(engine::SceneObject* target) {
    targetTransform = target ? target->getComponent<engine::LayoutRect>() : nullptr;
    isCoinMove = static_cast<bool>(targetTransform);
}

void CoinMove::describe(engine::TypeBuilder<CoinMove>& b) { b.op("SetCoinsMove", &CoinMove::SetCoinsMove); }

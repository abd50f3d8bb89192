#pragma once
// Every change of either coin balance shows in the trace as coins_changed.
#include "engine/core/runtime.hpp"
#include "flow/game_context.hpp"

inline void traceCoinsChanged(const char* balance, int oldValue, int newValue) {
    if (oldValue == newValue) return;
    engine::Runtime* rt = GameContext::runtime();
    if (rt && rt->trace().enabled())
        rt->trace().event("coins_changed", {{"balance", balance}, {"old", oldValue}, {"new", newValue}});
}

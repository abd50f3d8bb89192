#pragma once
// The machine's steady clock as seconds since the call that made it: the clock of the services that keep
// real time in a windowed run, unless a test or a fixed-step run hands them the game's clock instead.
#include <chrono>
#include <functional>

namespace engine {

inline std::function<double()> steadySeconds() {
    const auto start = std::chrono::steady_clock::now();
    return
        [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

}  // namespace engine

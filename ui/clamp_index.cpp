/*
 * Moves an out-of-range index to the nearer end: with size 5, -2 becomes 0 and 9 becomes 4; size 0
 * gives 0 silently.
 */
#include "ui/clamp_index.hpp"

#include <string>

int clampIndex(engine::Runtime& rt, int value, int size, const char* what) {
    if (size <= 0) return 0;
    if (value >= 0 && value < size) return value;
    int clamped = value < 0 ? 0 : size - 1;
    rt.log().warning(std::string(what) + " " + std::to_string(value) + " is outside 0.." +
                     std::to_string(size - 1) + "; " + std::to_string(clamped) + " is used");
    return clamped;
}

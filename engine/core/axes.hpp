#pragma once
// Named input axes, read by name by folders that must not know where they come from. The input layer
// (engine/input) answers them for the runtime; the vehicle controller reads the driving axes through
// this and never sees a key, a finger or a pad.
#include <string_view>

namespace engine {

// The driving axes: Throttle, Brake and Handbrake 0..1, Steer -1 (full left) .. 1 (full right).
inline constexpr std::string_view kThrottleAxis = "Throttle";
inline constexpr std::string_view kBrakeAxis = "Brake";
inline constexpr std::string_view kSteerAxis = "Steer";
inline constexpr std::string_view kHandbrakeAxis = "Handbrake";

class Axes {
  public:
    virtual ~Axes() = default;
    // The axis's value this frame; 0 for a name it does not know.
    virtual float getAxis(std::string_view name) const = 0;
};

}  // namespace engine

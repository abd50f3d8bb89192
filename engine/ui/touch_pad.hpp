#pragma once
// A touch pad: a screen area that turns finger drags on it into virtual input axes ("Mouse X" and
// "Mouse Y" by default), scaled by a horizontal and a vertical sensitivity. A drag counts for the frame
// its movement arrived in; with no drag the axes read 0.
//
// virtualAxis() is what camera code reads: the sum of the active pads' values for that axis, or the
// input system's axis of the same name when no pad is in the scene, so the mouse still works on desktop.
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace engine {

class Runtime;

class TouchPad : public Component {
  public:
    static void describe(TypeBuilder<TouchPad>& b);
    float horizontalSensitivity = 1;
    float verticalSensitivity = 1;
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";

    // This frame's value of the named axis (0 for other names).
    float axis(std::string_view name) const;
    bool held() const { return finger_ >= 0; }

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDisable() override;

  private:
    // Pixels are read like a desktop mouse axis (0.1 per pixel).
    static constexpr float kPerPixel = 0.1f;
    int finger_ = -1;
    Vec2 moved_{0};
    uint64_t movedFrame_ = ~uint64_t{0};
};

float virtualAxis(Runtime& rt, std::string_view name);

}  // namespace engine

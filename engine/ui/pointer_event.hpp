#pragma once
// What a pointer notification carries. Positions are screen pixels, origin bottom-left, y up.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class SceneObject;

struct PointerEvent {
    int pointerId = 0;  // the finger (the left mouse button is finger 0)
    Vec2 position{0};
    Vec2 delta{0};             // movement since the last notification of this press
    Vec2 pressPosition{0};     // where the press began
    bool dragging = false;     // moved past the drag threshold
    Ref<SceneObject> pressed;  // the object that got the press
};

}  // namespace engine

#pragma once
// Single-finger swipe classifiers. Each remembers where the finger (or the primary mouse button) went
// down, takes the displacement when it lifts, drops it below MinSwipeLength, and compares the normalised
// rest with the direction table by dot product, first match winning; with no match the last result
// stays. SwipeController logs its result; SwipeController1 reads only swipes that begin in the right
// half of the screen and hands the result to Action.
#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/render_types.hpp"

enum class Swipee : int {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
    UpRight = 5,
    UpLeft = 6,
    DownRight = 7,
    DownLeft = 8
};

namespace swipe {
// The axes first (dot > 0.5), then the diagonals (dot > 0.25); `keep` when nothing matches.
Swipe1 flat(engine::Vec2 unit, Swipe1 keep);
// Up and Down refined by a diagonal when one is close enough; then Left, then Right; `keep` otherwise.
Swipe1 nested(engine::Vec2 unit, Swipe1 keep);
// The four axes only, Up first: what turns the cameras.
Swipe1 axes(engine::Vec2 unit, Swipe1 keep);
const char* logLine(Swipe1 d);
}  // namespace swipe

class SwipeController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SwipeController>& b);
    using GetCardinalDirections = CardinalDirections;
    float MinSwipeLength = 5;
    static inline Swipee SwipeDirection = Swipee::None;

    void update() override { DetectSwipe(); }
    void DetectSwipe();
    static void resetStatics() { SwipeDirection = Swipee::None; }

  private:
    // Applies the recipe to the press and release points with the given order.
    void classify(bool nestedOrder);
    engine::Vec2 _firstPressPos{0};
    engine::Vec2 _secondPressPos{0};
    engine::Vec2 _currentSwipe{0};
};

class SwipeController1 : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SwipeController1>& b);
    using GetCardinalDirections = CardinalDirections;
    float MinSwipeLength = 5;
    static inline Swipe1 SwipeDirection = Swipe1::None;

    void awake() override;
    void update() override { DetectSwipe(); }
    void DetectSwipe();
    // Hooks for what a swipe does; none of them does anything yet. A value outside the enumeration is
    // refused with an error naming "direction".
    void Action(Swipe1 direction);
    void SwipeUpAction() {}
    void SwipeDownAction() {}
    void SwipeLeftAction() {}
    void SwipeRightAction() {}
    static void resetStatics() { SwipeDirection = Swipe1::None; }

  private:
    void classify(bool nestedOrder);
    engine::Vec2 _firstPressPos{0};
    engine::Vec2 _secondPressPos{0};
    engine::Vec2 _currentSwipe{0};
    engine::Rect area;
    engine::Ref<engine::SceneObject> SwipeObject;
};

/*
 * Turns the displacement between press and release into a direction. The free functions compare a
 * unit vector with the cardinal directions by dot product and differ in the order of their tests;
 * the caller's old direction comes back when no test passes. Both controllers poll input through
 * DetectSwipe, which must run every frame to catch the press and the release. Touch swipes use the
 * flat order and mouse swipes the nested one. One controller logs the result, the other accepts
 * swipes that start in its area and calls an action.
 */
#include "camera/swipe_controller.hpp"

#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_system.hpp"

namespace swipe {

using D = CardinalDirections;

// A dot product above 0.5 means within 60 degrees of an axis, so neighbouring sectors overlap and
// the order decides: (0.8, 0.6) is Up although Right is nearer. A unit vector has a component of
// at least 0.707 in size, so it always matches one axis.
Swipe1 axes(engine::Vec2 u, Swipe1 keep) {
    if (glm::dot(u, D::Up) > 0.5f) return Swipe1::Up;
    if (glm::dot(u, D::Down) > 0.5f) return Swipe1::Down;
    if (glm::dot(u, D::Left) > 0.5f) return Swipe1::Left;
    if (glm::dot(u, D::Right) > 0.5f) return Swipe1::Right;
    return keep;
}

// Axes go before diagonals: (0.707, 0.707) is Up here, while nested returns UpRight for it.
Swipe1 flat(engine::Vec2 u, Swipe1 keep) {
    Swipe1 a = axes(u, Swipe1::None);
    if (a != Swipe1::None) return a;
    if (glm::dot(u, D::UpRight) > 0.25f) return Swipe1::UpRight;
    if (glm::dot(u, D::UpLeft) > 0.25f) return Swipe1::UpLeft;
    if (glm::dot(u, D::DownLeft) > 0.25f) return Swipe1::DownLeft;
    if (glm::dot(u, D::DownRight) > 0.25f) return Swipe1::DownRight;
    return keep;
}

Swipe1 nested(engine::Vec2 u, Swipe1 keep) {
    if (glm::dot(u, D::Up) > 0.5f) {
        if (glm::dot(u, D::UpRight) > 0.25f) return Swipe1::UpRight;
        if (glm::dot(u, D::UpLeft) > 0.25f) return Swipe1::UpLeft;
        return Swipe1::Up;
    }
    if (glm::dot(u, D::Down) > 0.5f) {
        if (glm::dot(u, D::DownLeft) > 0.25f) return Swipe1::DownLeft;
        if (glm::dot(u, D::DownRight) > 0.25f) return Swipe1::DownRight;
        return Swipe1::Down;
    }
    // Sideways counts only when the vertical part is 0.5 or less, as in (0.917, 0.4), which is
    // Right.
    if (glm::dot(u, D::Left) > 0.5f) return Swipe1::Left;
    if (glm::dot(u, D::Right) > 0.5f) return Swipe1::Right;
    return keep;
}

// Null, returned for None, tells the caller to log nothing.
const char* logLine(Swipe1 d) {
    switch (d) {
        case Swipe1::Up:
            return "Up!";
        case Swipe1::Down:
            return "Down!";
        case Swipe1::Left:
            return "Left";
        case Swipe1::Right:
            return "Right";
        case Swipe1::UpRight:
            return "UpRight";
        case Swipe1::UpLeft:
            return "UpLeft";
        case Swipe1::DownLeft:
            return "DownLeft";
        case Swipe1::DownRight:
            return "DownRight";
        default:
            return nullptr;
    }
}

}  // namespace swipe

// ---- SwipeController ----

void SwipeController::classify(bool nestedOrder) {
    _currentSwipe = _secondPressPos - _firstPressPos;
    // A short swipe clears the last direction instead of keeping it, and returns before the vector
    // is normalised.
    if (glm::length(_currentSwipe) < MinSwipeLength) {
        SwipeDirection = Swipee::None;
        return;
    }
    _currentSwipe = glm::normalize(_currentSwipe);
    // The casts carry only the number across, so Swipee and Swipe1 must number their directions
    // alike.
    const Swipe1 keep = static_cast<Swipe1>(SwipeDirection);
    const Swipe1 d = nestedOrder ? swipe::nested(_currentSwipe, keep) : swipe::flat(_currentSwipe, keep);
    SwipeDirection = static_cast<Swipee>(d);
    if (const char* line = swipe::logLine(d)) runtime().log().info(line);
}

void SwipeController::DetectSwipe() {
    const engine::Input* in = runtime().system<engine::Input>();
    if (!in) return;
    // A finger on the screen takes over completely: the mouse branch is not reached during a
    // touch. Its result stays readable until a later call without a finger clears it.
    if (in->touchCount() > 0) {
        const engine::Touch& t = in->getTouch(0);
        if (t.phase == engine::TouchPhase::Began) _firstPressPos = t.position;
        if (t.phase == engine::TouchPhase::Ended) {
            _secondPressPos = t.position;
            classify(false);
        }
        return;
    }
    // Clearing comes before the release check, so a direction found on release survives this call
    // and is gone by the next one.
    if (in->getMouseButtonDown(0))
        _firstPressPos = in->mousePosition();
    else
        SwipeDirection = Swipee::None;
    if (in->getMouseButtonUp(0)) {
        _secondPressPos = in->mousePosition();
        classify(true);
    }
}

void SwipeController::describe(engine::TypeBuilder<SwipeController>& b) {
    GW_FIELD(b, MinSwipeLength);
    b.op("DetectSwipe", &SwipeController::DetectSwipe);
}

// ---- SwipeController1 ----

void SwipeController1::awake() {
    const engine::RenderSystem* rs = runtime().system<engine::RenderSystem>();
    const engine::ScreenInfo s = rs ? rs->screen() : engine::ScreenInfo{};
    // The area starts at mid-screen, x = 500 on a width of 1000. It is measured once here, so a
    // later change of screen size does not move it.
    area = {static_cast<float>(s.width) / 2, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void SwipeController1::classify(bool nestedOrder) {
    _currentSwipe = _secondPressPos - _firstPressPos;
    if (glm::length(_currentSwipe) < MinSwipeLength) {
        SwipeDirection = Swipe1::None;
        return;
    }
    _currentSwipe = glm::normalize(_currentSwipe);
    // The length test runs first, so a short swipe clears the direction wherever it began. A
    // longer one with its start outside the area leaves the direction alone and calls no action.
    if (!area.contains(_firstPressPos)) return;
    SwipeDirection = nestedOrder ? swipe::nested(_currentSwipe, SwipeDirection)
                                 : swipe::flat(_currentSwipe, SwipeDirection);
    Action(SwipeDirection);
}

void SwipeController1::DetectSwipe() {
    const engine::Input* in = runtime().system<engine::Input>();
    if (!in) return;
    if (in->touchCount() > 0) {
        const engine::Touch& t = in->getTouch(0);
        if (t.phase == engine::TouchPhase::Began) {
            if (!area.contains(t.position)) return;
            _firstPressPos = t.position;
        }
        if (t.phase == engine::TouchPhase::Ended) {
            _secondPressPos = t.position;
            classify(false);
        }
        return;
    }
    if (in->getMouseButtonDown(0)) {
        if (!area.contains(in->mousePosition())) {
            runtime().log().info("outside");
            return;
        }
        _firstPressPos = in->mousePosition();
    } else {
        SwipeDirection = Swipe1::None;
    }
    if (in->getMouseButtonUp(0)) {
        _secondPressPos = in->mousePosition();
        classify(true);
    }
}

void SwipeController1::Action(Swipe1 direction) {
    const int v = static_cast<int>(direction);
    // DownLeft has the highest value, 8, so a direction added after it must move this bound too.
    if (v < 0 || v > static_cast<int>(Swipe1::DownLeft)) {
        runtime().log().error("SwipeController1.Action: direction " + std::to_string(v) + " is out of range");
        return;
    }
    switch (direction) {
        case Swipe1::Up:
            SwipeUpAction();
            break;
        case Swipe1::Down:
            SwipeDownAction();
            break;
        case Swipe1::Left:
            SwipeLeftAction();
            break;
        case Swipe1::Right:
            SwipeRightAction();
            break;
        // None and the four diagonals are in range but have no action, so they end here without an
        // error.
        default:
            break;
    }
}

void SwipeController1::describe(engine::TypeBuilder<SwipeController1>& b) {
    GW_FIELD(b, MinSwipeLength);
    b.op("DetectSwipe", &SwipeController1::DetectSwipe);
    // The four straight actions are registered beside DetectSwipe, matching the cases Action
    // handles.
    b.op("SwipeUpAction", &SwipeController1::SwipeUpAction);
    b.op("SwipeDownAction", &SwipeController1::SwipeDownAction);
    b.op("SwipeLeftAction", &SwipeController1::SwipeLeftAction);
    b.op("SwipeRightAction", &SwipeController1::SwipeRightAction);
}

/*
 * Turns swipes of the first finger, or of the mouse when no finger is down, into the orbit
 * camera's turn inputs, and two hold buttons into its scroll input. Each update classifies the
 * movement since the press, stores a turn, sends it scaled by the sensibilities and then fades it.
 * The drag flag gates only the classifying: the buttons, the output and the fade run without it.
 */
#include "camera/swipe_camera_inputs.hpp"

#include "audio_env/sounds_manager.hpp"
#include "camera/swipe_controller.hpp"
#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_system.hpp"

namespace {
// A classified swipe sets the turn input: sideways turns by 8, up and down tilt by `tilt` (finger and
// mouse tilt at different rates); no direction leaves the input as it is.
void swipeTurn(Swipe1 d, float tilt, engine::Vec2& input) {
    // Each direction replaces both axes, so an up swipe drops whatever sideways turn was still
    // fading.
    switch (d) {
        case Swipe1::Up:
            input = {0, tilt};
            break;
        case Swipe1::Down:
            input = {0, -tilt};
            break;
        case Swipe1::Left:
            input = {-8, 0};
            break;
        case Swipe1::Right:
            input = {8, 0};
            break;
        default:
            break;
    }
}
}  // namespace

void SwipeCameraInputs::onEnable() {
    error = false;
    if (!cameraController) cameraController = runtime().findObjectOfType<engine::OrbitCamera>();
    const engine::RenderSystem* rs = runtime().system<engine::RenderSystem>();
    const engine::ScreenInfo s = rs ? rs->screen() : engine::ScreenInfo{};
    area = {static_cast<float>(s.width) / 3, 0, static_cast<float>(s.width) * 0.5f,
            static_cast<float>(s.height)};
}

void SwipeCameraInputs::update() {
    if (error) return;
    // The search repeats every frame until a camera turns up, and inputs start on the frame after
    // that.
    if (!cameraController) {
        cameraController = runtime().findObjectOfType<engine::OrbitCamera>();
        return;
    }
    engine::OrbitCamera& cc = *cameraController;
    cc.mobileInputsEnabled = true;
    // Index 0 hides the zoom buttons, 1 and 2 show them, and any other value leaves them as they
    // are.
    if (cc.mobileInputsIndex >= 0 && cc.mobileInputsIndex <= 2) {
        const bool show = cc.mobileInputsIndex != 0;
        if (scrollUpButton) scrollUpButton->object().setActive(show);
        if (scrollDownButton) scrollDownButton->object().setActive(show);
    }
    const engine::Input* in = runtime().system<engine::Input>();
    if (candrag && in) {
        // Classifies the displacement since the press; false when it is too short to count.
        auto classify = [&](engine::Vec2 now, Swipe1& out) {
            _secondPressPos = now;
            _currentSwipe = _secondPressPos - _firstPressPos;
            // With a positive MinSwipeLength this also keeps a zero vector away from normalize,
            // which would divide by zero.
            if (glm::length(_currentSwipe) < MinSwipeLength) {
                out = Swipe1::None;
                return false;
            }
            _currentSwipe = glm::normalize(_currentSwipe);
            out = swipe::axes(_currentSwipe, out);
            return true;
        };
        if (in->touchCount() > 0) {
            const engine::Touch& t = in->getTouch(0);
            if (t.phase == engine::TouchPhase::Began) _firstPressPos = t.position;
            // The start point stays at the press, so the direction is that of the whole drag, not
            // of the last step. A finger resting still sets nothing and lets the turn fade.
            if (t.phase == engine::TouchPhase::Moved && classify(t.position, SwipeDirection))
                swipeTurn(SwipeDirection, 0.5f, swipeInput);
        } else {
            // With no finger down the published direction clears on each frame except the press
            // itself, which only records the start.
            if (in->getMouseButtonDown(0))
                _firstPressPos = in->mousePosition();
            else
                SwipeDirection = Swipe1::None;
            // The mouse's result turns the camera but is not published.
            Swipe1 d = Swipe1::None;
            // Unlike a finger, a held button classifies even when the mouse is still, so the turn
            // is renewed each frame once the drag is long enough.
            if (in->getMouseButton(0) && classify(in->mousePosition(), d)) swipeTurn(d, 0.15f, swipeInput);
        }
    }
    joystickInput = swipeInput;
    const float up = scrollUpButton ? scrollUpButton->holdValue() : 0;
    const float down = scrollDownButton ? scrollDownButton->holdValue() : 0;
    // Equal hold values cancel out.
    scrollInput = (up - down) * 0.01f;
    cc.horizontalInput = sensibilityX * joystickInput.x;
    cc.verticalInput = sensibilityY * joystickInput.y;
    cc.scrollInput = sensibilityScroll * scrollInput;
    // Fading comes after sending, so the camera gets the full value first. At 0.02 s a frame a
    // tenth is lost each time: 8, then 7.2, then 6.48.
    swipeInput = engine::lerp(swipeInput, engine::Vec2(0), 5 * runtime().time().delta());
}

void SwipeCameraInputs::playSwipeSound() {
    if (SoundsManager* s = SoundsManager::_instance.get()) s->Swipe();
}

void SwipeCameraInputs::describe(engine::TypeBuilder<SwipeCameraInputs>& b) {
    GW_FIELD(b, cameraController);
    GW_FIELD(b, sensibilityScroll);
    GW_FIELD(b, sensibilityX);
    GW_FIELD(b, sensibilityY);
    GW_FIELD(b, invertJoystickX);
    GW_FIELD(b, invertJoystickY);
    GW_FIELD(b, scrollUpButton);
    GW_FIELD(b, scrollDownButton);
    GW_FIELD(b, candrag);
    GW_FIELD(b, MinSwipeLength);
    b.op("Can_Drag", &SwipeCameraInputs::Can_Drag);
}

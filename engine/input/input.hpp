#pragma once
// Keys, mouse, touches, named axes and the accelerometer. Raw events are fed in (by the window layer or
// by a script) at any time and take effect at the start of the next frame, so a frame sees one
// consistent state: "down" and "up" are true for exactly the frame a change arrives in. Events are
// applied in order; one that would undo a change already made this frame (a key or button released, a
// finger lifted, in the frame it went down) waits for the next frame with everything after it, so a
// press and its release that arrive together still make a click.
//
// The driving axes (engine/core/axes.hpp) are combined here from every source that may drive: the keys
// while keyboard driving is on, the device tilt in tilt mode, and the sources other code opens (the
// on-screen driving controls, a gamepad). Vehicles read only the axes.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/axes.hpp"
#include "engine/core/math.hpp"
#include "engine/core/system.hpp"

namespace engine {

enum class KeyCode : int {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// "W", "Escape", "Up"/"UpArrow", "Space", "1"/"Alpha1", "F5" … ; KeyCode::None when unknown.
KeyCode keyFromName(std::string_view name);
const char* keyName(KeyCode k);

// A game controller's buttons and axes, named as on an Xbox-style pad (SDL maps every known pad to it).
enum class PadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};
// Sticks run -1..1 with y up; triggers 0..1.
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// "A", "Start", "DPadUp", "LeftShoulder" …; PadButton::Count when unknown.
PadButton padButtonFromName(std::string_view name);
const char* padButtonName(PadButton b);
// "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"; PadAxis::Count when unknown.
PadAxis padAxisFromName(std::string_view name);
const char* padAxisName(PadAxis a);

// What a player's keys and pad buttons do, one set for every machine. Each action takes up to two keys
// and one pad button.
enum class Action : int {
    Throttle,
    Brake,
    SteerLeft,
    SteerRight,
    Handbrake,
    SwingLeft,
    SwingRight,
    Pick,
    Drop,
    Camera,
    Count
};
const char* actionName(Action a);
Action actionFromName(std::string_view name);  // Action::Count when unknown

struct Bindings {
    static constexpr size_t kActions = static_cast<size_t>(Action::Count);
    static constexpr size_t kKeysPerAction = 2;
    std::array<std::array<KeyCode, kKeysPerAction>, kActions> keys{};
    std::array<PadButton, kActions> pad{};
    // Laptop keys (no numeric pad, no function keys): W A S D or the arrows drive, Space holds, Q and E
    // swing; the pad's A picks, X drops, Y changes the camera, the shoulders swing, the left stick's
    // press holds.
    static Bindings defaults();
    bool operator==(const Bindings&) const = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
};

enum class ControllerType { Keyboard, Mobile };
enum class MobileInputMode { TouchButtons, Tilt, SteeringWheel };

// Runtime-wide vehicle control settings (one per Input, so one per runtime): which controls drive.
struct VehicleSettings {
    ControllerType controllerType = ControllerType::Keyboard;
    // Under mobile controls, which on-screen scheme steers (the on-screen controls read this too).
    MobileInputMode mobileInputMode = MobileInputMode::TouchButtons;
    // Keys drive even under mobile controls, so a desktop player can always drive.
    bool keyboardOnDesktop = true;
    // Sideways tilt (accelerometer x, in g) that gives full steering in tilt mode.
    float tiltSensitivity = 0.5f;
};

// One raw event as it was fed, before the frame applies it. Recording these and feeding them back
// (Input::feed) frame by frame reproduces what the player did, whatever device it came from.
struct InputEvent {
    enum Kind {
        Key,
        MouseButton,
        MousePosition,
        Scroll,
        Touch,
        Acceleration,
        ReleaseAll,
        PadButton,
        PadAxis,
        PadConnected
    } kind = Key;
    int code = 0;  // key index (a KeyCode), mouse button, finger id, pad button or pad axis
    bool down = false;
    Vec2 pos{0};  // position; x is the wheel's movement for Scroll and a pad axis's value
    Vec3 acc{0};
    bool fromPad = false;  // a key or finger a pad button stands for: the pad stays in use
};

// Told of every event as it is fed, on the thread that feeds it. It must not feed events itself.
class InputObserver {
  public:
    virtual ~InputObserver() = default;
    virtual void inputFed(const InputEvent& e) = 0;
};

class Input : public System, public Axes {
  public:
    using Event = InputEvent;

    // ---- queries (state of the current frame) ----
    bool getKey(KeyCode k) const { return held_[idx(k)]; }
    bool getKeyDown(KeyCode k) const { return held_[idx(k)] && !prevHeld_[idx(k)]; }
    bool getKeyUp(KeyCode k) const { return !held_[idx(k)] && prevHeld_[idx(k)]; }
    // The device back key.
    bool backKeyDown() const { return getKeyDown(KeyCode::Escape); }

    bool getMouseButton(int b) const { return b >= 0 && b < 3 && mouse_[b]; }
    bool getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouse_[b] && !prevMouse_[b]; }
    bool getMouseButtonUp(int b) const { return b >= 0 && b < 3 && !mouse_[b] && prevMouse_[b]; }
    // Pixels, origin bottom-left, y up.
    Vec2 mousePosition() const { return mousePos_; }
    // "Mouse X", "Mouse Y" (movement this frame, scaled like a desktop mouse axis), "Mouse ScrollWheel",
    // "Horizontal", "Vertical" (keys: A/D, W/S and the arrows), and the driving axes "Throttle",
    // "Brake", "Steer" and "Handbrake". 0 for unknown names.
    float getAxis(std::string_view name) const override;

    // ---- bindings ----
    const Bindings& bindings() const { return bindings_; }
    void setBindings(const Bindings& b) { bindings_ = b; }
    // A key bound to the action is held (pad buttons are asked for separately: the pad's own code
    // decides where they count).
    bool actionKey(Action a) const;
    PadButton padButtonFor(Action a) const { return bindings_.pad[static_cast<size_t>(a)]; }
    // The first key or pad button that went down this frame (for the settings' "press a key"), or None
    // and Count.
    KeyCode keyPressedThisFrame() const;
    PadButton padButtonPressedThisFrame() const;

    // ---- driving ----
    VehicleSettings& vehicleSettings() { return vehicleSettings_; }
    const VehicleSettings& vehicleSettings() const { return vehicleSettings_; }
    // Keys drive under keyboard controls, and under mobile ones while keyboardOnDesktop is set: W/Up
    // throttle, S/Down brake (and reverse), A/Left and D/Right steer, Space the handbrake. In tilt mode
    // under mobile controls the device's sideways tilt steers as well.
    bool keyboardDrives() const;
    // Other sources of the driving axes (the on-screen controls, a gamepad) each open one and set its
    // axes; a value holds until set again or the source is closed. A driving axis reads the strongest
    // of the keys, the tilt and every open source (by size, Steer keeping its sign), clamped. Set values
    // count at once: the sources are components and systems running inside the frame.
    int openAxisSource();
    // Unknown axis names and closed sources are ignored; the value is clamped to the axis's range.
    void setAxis(int source, std::string_view axis, float value);
    // Its values stop counting.
    void closeAxisSource(int source);

    // ---- gamepad ----
    // Every connected pad feeds the same buttons and axes (one player). B and Start are also the back
    // key (Escape), so every screen's way back answers them.
    bool getPadButton(PadButton b) const { return pad_[pidx(b)]; }
    bool getPadButtonDown(PadButton b) const { return pad_[pidx(b)] && !prevPad_[pidx(b)]; }
    bool getPadButtonUp(PadButton b) const { return !pad_[pidx(b)] && prevPad_[pidx(b)]; }
    // The axis with the dead zone taken out: a stick inside it reads 0, and outside it the rest of
    // the travel maps onto 0..1, so a small push still moves a little.
    float padAxis(PadAxis a) const;
    float rawPadAxis(PadAxis a) const { return padAxes_[aidx(a)]; }
    int padsConnected() const { return padsConnected_; }
    // The player's last press or push came from a pad (prompts show pad buttons while this holds).
    bool padInUse() const { return padInUse_; }
    void setPadInUse(bool on) { padInUse_ = on; }
    // Fraction of a stick's or trigger's travel that reads as rest, 0..0.9.
    float padDeadZone() const { return padDeadZone_; }
    void setPadDeadZone(float dz) { padDeadZone_ = clamp(dz, 0.0f, 0.9f); }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& getTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    const std::vector<Touch>& touches() const { return touches_; }

    Vec3 acceleration() const { return acceleration_; }
    // When true (the default on desktop), the left mouse button plays finger 0 if no real touch is down.
    void setMouseAsTouch(bool on) { mouseAsTouch_ = on; }
    // Stand-in tilt from keys: when on, the arrow keys tilt the device.
    void setKeysTilt(bool on) { keysTilt_ = on; }

    // ---- feeding ----
    void feedKey(KeyCode k, bool down) { push({Event::Key, static_cast<int>(idx(k)), down}); }
    void feedMouseButton(int b, bool down) {
        if (b >= 0 && b < 3) push({Event::MouseButton, b, down});
    }
    void feedMousePosition(Vec2 p) { push({Event::MousePosition, 0, false, p}); }
    void feedScroll(float dy) { push({Event::Scroll, 0, false, Vec2(dy, 0)}); }
    // A real touch: down, moved, or lifted at a position.
    void feedTouch(int finger, Vec2 p, bool down) { push({Event::Touch, finger, down, p}); }
    void feedAcceleration(Vec3 a) { push({Event::Acceleration, 0, false, Vec2(0), a}); }
    void feedPadButton(PadButton b, bool down);
    // A finger a pad button plays (the menus' confirm taps the focused button with it).
    void feedPadTouch(int finger, Vec2 p, bool down) {
        Event e{Event::Touch, finger, down, p};
        e.fromPad = true;
        push(e);
    }
    void feedPadAxis(PadAxis a, float value);
    // A pad plugged in or out; when the last one goes, its buttons are released and its axes centred.
    void feedPadConnected(bool connected);
    // Releases everything (focus lost).
    void releaseAll() { push({Event::ReleaseAll}); }
    // Any event, as an observer saw it fed (a recording played back).
    void feed(const InputEvent& e) { push(e); }
    // One observer (null: none); it must outlive its registration.
    void setObserver(InputObserver* o) { observer_ = o; }

    void input(Runtime&) override;

  private:
    static size_t idx(KeyCode k) {
        int i = static_cast<int>(k);
        return (i > 0 && i < static_cast<int>(KeyCode::Count)) ? static_cast<size_t>(i) : 0;
    }
    static size_t pidx(PadButton b) {
        int i = static_cast<int>(b);
        return (i >= 0 && i < static_cast<int>(PadButton::Count)) ? static_cast<size_t>(i) : 0;
    }
    static size_t aidx(PadAxis a) {
        int i = static_cast<int>(a);
        return (i >= 0 && i < static_cast<int>(PadAxis::Count)) ? static_cast<size_t>(i) : 0;
    }
    struct Finger {
        int id;
        Vec2 pos;
        bool down;
    };
    void push(const Event& e) {
        if (observer_) observer_->inputFed(e);
        queue_.push_back(e);
    }
    InputObserver* observer_ = nullptr;
    // Applies queued events in order until one would undo a change of this frame; false there.
    bool apply(const Event& e);
    void updateTouch(int id, bool down, Vec2 pos);

    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
    std::array<bool, kKeys> held_{}, prevHeld_{}, keyChanged_{};
    std::array<bool, 3> mouse_{}, prevMouse_{}, mouseChanged_{};
    Vec2 mousePos_{0}, prevMousePos_{0};
    float scroll_ = 0;
    Vec3 acceleration_{0, -1, 0}, rawAcceleration_{0, -1, 0};
    std::vector<Touch> touches_;
    std::vector<Finger> fingers_;      // real fingers as the applied events left them
    std::vector<int> fingersChanged_;  // fingers that went down or up this frame
    bool fingerFed_ = false;           // a real finger event was applied this frame
    bool anyChange_ = false;
    std::vector<Event> queue_;
    static constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
    static constexpr size_t kPadAxes = static_cast<size_t>(PadAxis::Count);
    std::array<bool, kPadButtons> pad_{}, prevPad_{}, padChanged_{};
    std::array<float, kPadAxes> padAxes_{};
    int padsConnected_ = 0;
    int padsFed_ = 0;
    bool padInUse_ = false;
    float padDeadZone_ = 0.15f;
    bool mouseAsTouch_ = true;
    bool keysTilt_ = false;

    // The driving axes: Throttle, Brake, Steer, Handbrake.
    static constexpr size_t kDriveAxes = 4;
    static int driveAxis(std::string_view name);
    float driveAxisValue(int axis) const;
    struct AxisSource {
        int id;
        std::array<float, kDriveAxes> values{};
    };
    std::vector<AxisSource> axisSources_;  // open sources, oldest first
    int nextAxisSource_ = 1;
    VehicleSettings vehicleSettings_;
    Bindings bindings_ = Bindings::defaults();
};

}  // namespace engine

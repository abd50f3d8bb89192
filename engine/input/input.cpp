/*
 * Turns queued input events into state that stays fixed for a frame, and maps names to keys, pad
 * buttons, axes and actions. The feed calls push events; once a frame input() saves the previous
 * state, then hands the queue in order to apply(), which stops at the first event that would
 * change one key, button or finger a second time. That event and those behind it wait for the next
 * frame, so a quick tap is still seen. Presses are found by comparing current state with the saved
 * one, and the driving axes merge keys, tilt and opened sources when read.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {
struct KeyNameEntry {
    const char* name;
    KeyCode code;
};
// Several names may share a code. keyName() returns the first row that matches, so the preferred
// spelling must stand before its aliases: "Return" before "Enter", "LeftShift" before "Shift".
constexpr KeyNameEntry kNames[] = {
    {"Space", KeyCode::Space},
    {"Return", KeyCode::Return},
    {"Enter", KeyCode::Return},
    {"Escape", KeyCode::Escape},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"LeftShift", KeyCode::LeftShift},
    {"RightShift", KeyCode::RightShift},
    {"Shift", KeyCode::LeftShift},
    {"LeftControl", KeyCode::LeftControl},
    {"RightControl", KeyCode::RightControl},
    {"LeftAlt", KeyCode::LeftAlt},
    {"RightAlt", KeyCode::RightAlt},
    {"UpArrow", KeyCode::UpArrow},
    {"Up", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"Down", KeyCode::DownArrow},
    {"LeftArrow", KeyCode::LeftArrow},
    {"Left", KeyCode::LeftArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"Right", KeyCode::RightArrow},
};
}  // namespace

// Tries single letters and digits, then "Alpha0" to "Alpha9", then function keys, then the table.
// Only single letters ignore case; "space" is not found and gives None.
KeyCode keyFromName(std::string_view n) {
    if (n.size() == 1) {
        char c = n[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Offset arithmetic needs A to Z to be consecutive in KeyCode, and likewise Alpha0 to
        // Alpha9 and F1 to F12. "c" gives A + 2.
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    if (n.size() == 6 && n.starts_with("Alpha") && n[5] >= '0' && n[5] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (n[5] - '0'));
    // A lone "F" has already returned as the letter key. "F12" gives F1 + 11, while "F0" and "F13"
    // fail the range test and end as None.
    if ((n.size() == 2 || n.size() == 3) && n[0] == 'F') {
        int v = std::atoi(std::string(n.substr(1)).c_str());
        if (v >= 1 && v <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + v - 1);
    }
    for (auto& e : kNames)
        if (n == e.name) return e.code;
    return KeyCode::None;
}

const char* keyName(KeyCode k) {
    // Texts are built on first request and kept in this static array, so the returned pointer
    // stays usable after the call.
    static std::string names[static_cast<size_t>(KeyCode::Count)];
    int i = static_cast<int>(k);
    // Checked before the array is indexed, so zero, negative codes and Count itself give "None".
    if (i <= 0 || i >= static_cast<int>(KeyCode::Count)) return "None";
    std::string& s = names[static_cast<size_t>(i)];
    if (s.empty()) {
        if (k >= KeyCode::A && k <= KeyCode::Z)
            s = std::string(1, static_cast<char>('A' + (i - static_cast<int>(KeyCode::A))));
        else if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9)
            s = "Alpha" + std::to_string(i - static_cast<int>(KeyCode::Alpha0));
        else if (k >= KeyCode::F1 && k <= KeyCode::F12)
            s = "F" + std::to_string(i - static_cast<int>(KeyCode::F1) + 1);
        else
            for (auto& e : kNames)
                if (e.code == k) {
                    s = e.name;
                    break;
                }
    }
    return s.c_str();
}

namespace {
// Indexed by the PadButton value, so the order must follow the enum. The asserts below compare
// only the lengths and would not notice two swapped names.
constexpr const char* kPadButtonNames[] = {"A",
                                           "B",
                                           "X",
                                           "Y",
                                           "Back",
                                           "Guide",
                                           "Start",
                                           "LeftStick",
                                           "RightStick",
                                           "LeftShoulder",
                                           "RightShoulder",
                                           "DPadUp",
                                           "DPadDown",
                                           "DPadLeft",
                                           "DPadRight"};
constexpr const char* kPadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadButtonNames) == static_cast<size_t>(PadButton::Count));
static_assert(std::size(kPadAxisNames) == static_cast<size_t>(PadAxis::Count));
}  // namespace

// Count stands for "no such button", both here and in the bindings. padButtonName() turns it back
// into "None".
PadButton padButtonFromName(std::string_view n) {
    for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
        if (n == kPadButtonNames[i]) return static_cast<PadButton>(i);
    return PadButton::Count;
}
const char* padButtonName(PadButton b) {
    auto i = static_cast<size_t>(b);
    return i < std::size(kPadButtonNames) ? kPadButtonNames[i] : "None";
}
PadAxis padAxisFromName(std::string_view n) {
    for (size_t i = 0; i < std::size(kPadAxisNames); ++i)
        if (n == kPadAxisNames[i]) return static_cast<PadAxis>(i);
    return PadAxis::Count;
}
const char* padAxisName(PadAxis a) {
    auto i = static_cast<size_t>(a);
    return i < std::size(kPadAxisNames) ? kPadAxisNames[i] : "None";
}

namespace {
// Same rule as the pad tables: position is the Action value, so a new action needs its name at the
// matching place.
constexpr const char* kActionNames[] = {"Throttle",  "Brake",      "SteerLeft", "SteerRight", "Handbrake",
                                        "SwingLeft", "SwingRight", "Pick",      "Drop",       "Camera"};
static_assert(std::size(kActionNames) == static_cast<size_t>(Action::Count));
}  // namespace

const char* actionName(Action a) {
    auto i = static_cast<size_t>(a);
    return i < std::size(kActionNames) ? kActionNames[i] : "None";
}
Action actionFromName(std::string_view n) {
    for (size_t i = 0; i < std::size(kActionNames); ++i)
        if (n == kActionNames[i]) return static_cast<Action>(i);
    return Action::Count;
}

Bindings Bindings::defaults() {
    Bindings b;
    // Marks each action as having no pad button before the table is filled. Value 0 would not do,
    // as it is the first real button; an action added without a set() line stays unbound.
    for (auto& p : b.pad) p = PadButton::Count;
    auto set = [&](Action a, KeyCode k1, KeyCode k2, PadButton p) {
        b.keys[static_cast<size_t>(a)] = {k1, k2};
        b.pad[static_cast<size_t>(a)] = p;
    };
    set(Action::Throttle, KeyCode::W, KeyCode::UpArrow, PadButton::Count);
    set(Action::Brake, KeyCode::S, KeyCode::DownArrow, PadButton::Count);
    set(Action::SteerLeft, KeyCode::A, KeyCode::LeftArrow, PadButton::Count);
    set(Action::SteerRight, KeyCode::D, KeyCode::RightArrow, PadButton::Count);
    set(Action::Handbrake, KeyCode::Space, KeyCode::None, PadButton::LeftStick);
    set(Action::SwingLeft, KeyCode::Q, KeyCode::None, PadButton::LeftShoulder);
    set(Action::SwingRight, KeyCode::E, KeyCode::None, PadButton::RightShoulder);
    set(Action::Pick, KeyCode::None, KeyCode::None, PadButton::A);
    set(Action::Drop, KeyCode::None, KeyCode::None, PadButton::X);
    set(Action::Camera, KeyCode::None, KeyCode::None, PadButton::Y);
    return b;
}

// True while either bound key is held. Pad bindings are not consulted here.
bool Input::actionKey(Action a) const {
    const size_t i = static_cast<size_t>(a);
    if (i >= Bindings::kActions) return false;
    // An unused slot holds None and is skipped, so it can never count as a held key.
    for (KeyCode k : bindings_.keys[i])
        if (k != KeyCode::None && getKey(k)) return true;
    return false;
}

// Looks for a key that is held now but was not at the previous input(). If several went down in
// one frame, the lowest code wins; code 0 is skipped because it means no key.
KeyCode Input::keyPressedThisFrame() const {
    for (size_t k = 1; k < kKeys; ++k)
        if (held_[k] && !prevHeld_[k]) return static_cast<KeyCode>(k);
    return KeyCode::None;
}

PadButton Input::padButtonPressedThisFrame() const {
    for (size_t b = 0; b < kPadButtons; ++b)
        if (pad_[b] && !prevPad_[b]) return static_cast<PadButton>(b);
    return PadButton::Count;
}

// B and Start also act as the Escape key, so code that listens for Escape responds to the pad too.
void Input::feedPadButton(PadButton b, bool down) {
    if (b == PadButton::Count) return;
    push({Event::PadButton, static_cast<int>(b), down});
    if (b == PadButton::B || b == PadButton::Start) {
        Event e{Event::Key, static_cast<int>(idx(KeyCode::Escape)), down};
        // Without this mark, apply() would take the Escape press for keyboard use and clear the
        // padInUse_ that the button event has just set.
        e.fromPad = true;
        push(e);
    }
}

void Input::feedPadAxis(PadAxis a, float value) {
    // Count has no slot in padAxes_, and a NaN or infinite reading would spread into the stick
    // length computed by padAxis().
    if (a == PadAxis::Count || !std::isfinite(value)) return;
    const bool trigger = a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger;
    push({Event::PadAxis, static_cast<int>(a), false, Vec2(clamp(value, trigger ? 0.0f : -1.0f, 1.0f), 0)});
}

void Input::feedPadConnected(bool connected) {
    // Counted as fed, so the releases go in line with the events before them.
    padsFed_ = std::max(0, padsFed_ + (connected ? 1 : -1));
    const bool lastGone = !connected && padsFed_ == 0;
    // A pad that is gone sends no releases of its own, so they are queued for it. Buttons that are
    // not held cost nothing, because apply() accepts an unchanged state as already done.
    if (lastGone)
        for (size_t b = 0; b < kPadButtons; ++b) feedPadButton(static_cast<PadButton>(b), false);
    push({Event::PadConnected, 0, connected});
    if (lastGone)
        for (size_t a = 0; a < kPadAxes; ++a) feedPadAxis(static_cast<PadAxis>(a), 0.0f);
}

float Input::padAxis(PadAxis a) const {
    const size_t i = aidx(a);
    // Stretches the range above the dead zone back to 0..1, so output starts at zero at its edge
    // instead of jumping. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5.
    auto rescale = [&](float m) {
        return m <= padDeadZone_ ? 0.0f : (m - padDeadZone_) / (1.0f - padDeadZone_);
    };
    if (a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger) return rescale(padAxes_[i]);
    // Sticks: the dead zone is a circle, so a diagonal push is not cut to one axis.
    const size_t x = i & ~size_t{1}, y = x + 1;
    // Clearing the low bit of the index finds the stick's X axis, and Y follows it: LeftY (1)
    // pairs with 0, RightX (2) with 3. This relies on the axis order in the name table.
    const float m = std::sqrt(padAxes_[x] * padAxes_[x] + padAxes_[y] * padAxes_[y]);
    if (m <= padDeadZone_) return 0.0f;
    // Keeps the direction and rescales only the length. With a dead zone of 0.2, a push of (0.3,
    // 0.4) has length 0.5, rescaled to 0.375, so X reads 0.6 * 0.375 = 0.225. The cap is for
    // corners, where the length can pass 1.
    return clamp(padAxes_[i] / m * std::min(1.0f, rescale(m)), -1.0f, 1.0f);
}

// These numbers index each source's values and select the case in driveAxisValue(). Axis 2,
// steering, is the only one that takes negative values.
int Input::driveAxis(std::string_view name) {
    if (name == kThrottleAxis) return 0;
    if (name == kBrakeAxis) return 1;
    if (name == kSteerAxis) return 2;
    if (name == kHandbrakeAxis) return 3;
    return -1;
}

bool Input::keyboardDrives() const {
    return vehicleSettings_.controllerType == ControllerType::Keyboard || vehicleSettings_.keyboardOnDesktop;
}

// Ids count upward and are not taken from closed sources, so a late setAxis() with an old id
// matches nothing instead of moving another source's axis.
int Input::openAxisSource() {
    axisSources_.push_back({nextAxisSource_, {}});
    return nextAxisSource_++;
}

// The value holds until it is set again or the source is closed; it does not fall back to zero
// each frame. Unknown axis names and ids are ignored.
void Input::setAxis(int source, std::string_view axis, float value) {
    int a = driveAxis(axis);
    if (a < 0) return;
    for (auto& s : axisSources_)
        if (s.id == source) s.values[static_cast<size_t>(a)] = clamp(value, a == 2 ? -1.0f : 0.0f, 1.0f);
}

void Input::closeAxisSource(int source) {
    std::erase_if(axisSources_, [&](const AxisSource& s) { return s.id == source; });
}

// The strongest input wins; inputs are not added. Offers of -0.6 and 0.4 give -0.6, and on equal
// strength the earlier offer stays: keys, then tilt, then sources in the order they were opened.
float Input::driveAxisValue(int axis) const {
    float best = 0;
    auto offer = [&](float v) {
        if (std::abs(v) > std::abs(best)) best = v;
    };
    auto k = [&](Action a) { return actionKey(a) ? 1.0f : 0.0f; };
    if (keyboardDrives()) switch (axis) {
            case 0:
                offer(k(Action::Throttle));
                break;
            case 1:
                offer(k(Action::Brake));
                break;
            case 2:
                // Holding both steering keys cancels to zero, which leaves the axis to tilt or a
                // source.
                offer(k(Action::SteerRight) - k(Action::SteerLeft));
                break;
            default:
                offer(k(Action::Handbrake));
                break;
        }
    const VehicleSettings& s = vehicleSettings_;
    // A smaller sensitivity value steers harder: x of 0.25 at 0.5 gives 0.5. The floor of 0.01
    // prevents division by zero, and the clamp at the end limits results above 1.
    if (axis == 2 && s.controllerType == ControllerType::Mobile && s.mobileInputMode == MobileInputMode::Tilt)
        offer(acceleration_.x / std::max(0.01f, s.tiltSensitivity));
    for (const AxisSource& src : axisSources_) offer(src.values[static_cast<size_t>(axis)]);
    return clamp(best, axis == 2 ? -1.0f : 0.0f, 1.0f);
}

// Drive names are matched first. The other axes read raw keys and mouse, whatever the controller
// type, and an unknown name gives 0.
float Input::getAxis(std::string_view name) const {
    if (int a = driveAxis(name); a >= 0) return driveAxisValue(a);
    if (name == "Mouse X") return (mousePos_.x - prevMousePos_.x) * 0.1f;
    if (name == "Mouse Y") return (mousePos_.y - prevMousePos_.y) * 0.1f;
    if (name == "Mouse ScrollWheel") return scroll_ * 0.1f;
    auto k = [&](KeyCode c) { return getKey(c) ? 1.0f : 0.0f; };
    // D and RightArrow together add up to 2, hence the clamp; opposite keys cancel.
    if (name == "Horizontal")
        return std::clamp(k(KeyCode::D) + k(KeyCode::RightArrow) - k(KeyCode::A) - k(KeyCode::LeftArrow),
                          -1.0f, 1.0f);
    if (name == "Vertical")
        return std::clamp(k(KeyCode::W) + k(KeyCode::UpArrow) - k(KeyCode::S) - k(KeyCode::DownArrow), -1.0f,
                          1.0f);
    return 0.0f;
}

// Returns true when the event is used up and false when it must wait for the next frame. A false
// return must leave the state untouched, because the same event is applied again later.
bool Input::apply(const Event& e) {
    switch (e.kind) {
        case Event::Key: {
            size_t k = static_cast<size_t>(e.code);
            // A repeat of the current state is used up without counting as a change. This test
            // must precede the next one, or key repeats after a press would block the queue.
            if (held_[k] == e.down) return true;
            // With down and up fed before one frame, the down is applied and the up waits here, so
            // the key reads as held for a full frame.
            if (keyChanged_[k]) return false;
            held_[k] = e.down;
            keyChanged_[k] = anyChange_ = true;
            if (e.down && !e.fromPad) padInUse_ = false;
            return true;
        }
        case Event::MouseButton: {
            size_t b = static_cast<size_t>(e.code);
            if (mouse_[b] == e.down) return true;
            if (mouseChanged_[b]) return false;
            mouse_[b] = e.down;
            mouseChanged_[b] = anyChange_ = true;
            if (e.down) padInUse_ = false;
            return true;
        }
        case Event::MousePosition:
            mousePos_ = e.pos;
            return true;
        case Event::Scroll:
            // Scroll steps add up over the frame's events, whereas for the mouse position the last
            // one wins.
            scroll_ += e.pos.x;
            return true;
        case Event::Acceleration:
            rawAcceleration_ = e.acc;
            return true;
        case Event::Touch: {
            auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](const Finger& f) { return f.id == e.code; });
            // A finger not in the list counts as up. Moves of a finger already down are therefore
            // no change, and several in one frame merge into the last position.
            bool wasDown = it != fingers_.end() && it->down;
            if (wasDown != e.down) {
                if (std::find(fingersChanged_.begin(), fingersChanged_.end(), e.code) !=
                    fingersChanged_.end())
                    return false;
                fingersChanged_.push_back(e.code);
                anyChange_ = true;
                if (e.down && !e.fromPad) padInUse_ = false;
            }
            if (it == fingers_.end())
                fingers_.push_back({e.code, e.pos, e.down});
            else
                *it = {e.code, e.pos, e.down};
            fingerFed_ = true;
            return true;
        }
        case Event::PadButton: {
            size_t b = static_cast<size_t>(e.code);
            if (pad_[b] == e.down) return true;
            if (padChanged_[b]) return false;
            pad_[b] = e.down;
            padChanged_[b] = anyChange_ = true;
            if (e.down) padInUse_ = true;
            return true;
        }
        case Event::PadAxis:
            padAxes_[static_cast<size_t>(e.code)] = e.pos.x;
            // A single axis must pass at least 0.3, even with a smaller dead zone, so slight stick
            // movement does not switch padInUse_ on.
            if (std::abs(e.pos.x) > std::max(padDeadZone_, 0.3f)) padInUse_ = true;
            return true;
        case Event::PadConnected:
            // Counts pads as events are applied, while padsFed_ counts them as they are fed and
            // may run ahead while events wait in the queue.
            padsConnected_ = std::max(0, padsConnected_ + (e.down ? 1 : -1));
            if (padsConnected_ == 0) padInUse_ = false;
            return true;
        case Event::ReleaseAll:
            // Applied whole at the start of a frame's events, so nothing it releases went down this frame.
            if (anyChange_) return false;
            // Marks what is about to be released, so it must run before the fills. A new press of
            // such a key later in the queue then waits a frame, and the release can be seen. Pad
            // axes keep their values.
            for (size_t k = 0; k < kKeys; ++k) keyChanged_[k] = held_[k];
            for (size_t b = 0; b < 3; ++b) mouseChanged_[b] = mouse_[b];
            for (size_t b = 0; b < kPadButtons; ++b) padChanged_[b] = pad_[b];
            held_.fill(false);
            mouse_.fill(false);
            pad_.fill(false);
            for (auto& f : fingers_) {
                if (f.down) fingersChanged_.push_back(f.id);
                f.down = false;
                fingerFed_ = true;
            }
            // Set even if nothing was held, so a second ReleaseAll in the queue waits for the next
            // frame.
            anyChange_ = true;
            return true;
    }
    return true;
}

// Moves one touch through its phases: Began on first contact, then Moved or Stationary, then
// Ended. A lift for an unknown id is ignored. An ended touch stays listed until the next input()
// removes it.
void Input::updateTouch(int id, bool down, Vec2 pos) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == id; });
    if (it == touches_.end()) {
        if (down) touches_.push_back({id, pos, Vec2(0), TouchPhase::Began});
        return;
    }
    // Must be taken before the position is overwritten, or the delta would always be zero.
    it->deltaPosition = pos - it->position;
    it->position = pos;
    if (!down)
        it->phase = TouchPhase::Ended;
    else
        it->phase = (it->deltaPosition.x != 0 || it->deltaPosition.y != 0) ? TouchPhase::Moved
                                                                           : TouchPhase::Stationary;
}

void Input::input(Runtime&) {
    // The saved copies must be made before events are applied; afterwards they would equal the new
    // state and no press would be found.
    prevHeld_ = held_;
    prevMouse_ = mouse_;
    prevPad_ = pad_;
    padChanged_.fill(false);
    prevMousePos_ = mousePos_;
    scroll_ = 0;
    keyChanged_.fill(false);
    mouseChanged_.fill(false);
    fingersChanged_.clear();
    fingerFed_ = false;
    anyChange_ = false;
    size_t used = 0;
    while (used < queue_.size() && apply(queue_[used])) ++used;
    // Removes only the applied events. The rest keep their order and come first next frame, ahead
    // of anything fed later.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));

    acceleration_ = rawAcceleration_;
    // The arrow keys replace the sensor reading here. With no key held the result is (0, -1, 0);
    // UpArrow alone gives (0, -0.5, 0.5).
    if (keysTilt_) {
        float x =
            (held_[idx(KeyCode::RightArrow)] ? 0.5f : 0.0f) - (held_[idx(KeyCode::LeftArrow)] ? 0.5f : 0.0f);
        float y =
            (held_[idx(KeyCode::UpArrow)] ? 0.5f : 0.0f) - (held_[idx(KeyCode::DownArrow)] ? 0.5f : 0.0f);
        acceleration_ = Vec3(x, -1.0f + std::abs(y), y);
    }

    // Touches that ended last frame are gone now.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // A real finger, held or fed this frame (even one lifting), keeps the mouse off finger 0: otherwise
    // the lift would be reported at the mouse's position.
    bool realTouch = fingerFed_ || !fingers_.empty();
    // Held fingers without a new event are passed too, which turns them Stationary. Ended touches
    // are already gone, so a reused id starts again with Began.
    for (auto& f : fingers_) updateTouch(f.id, f.down, f.pos);
    // Lifted fingers may go only after the loop above has reported them as Ended.
    std::erase_if(fingers_, [](const Finger& f) { return !f.down; });
    if (mouseAsTouch_ && !realTouch) {
        // With the button up, an existing finger 0 still needs one more update to reach Ended.
        bool known =
            std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.fingerId == 0; });
        if (mouse_[0] || known) updateTouch(0, mouse_[0], mousePos_);
    }
}

}  // namespace engine

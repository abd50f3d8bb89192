#include "engine/input/input.hpp"

#include <algorithm>
#include <string>

namespace engine {

namespace {
struct KeyNameEntry {
    const char* name;
    KeyCode code;
};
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

KeyCode keyFromName(std::string_view n) {
    if (n.size() == 1) {
        char c = n[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    if (n.size() == 6 && n.starts_with("Alpha") && n[5] >= '0' && n[5] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (n[5] - '0'));
    if ((n.size() == 2 || n.size() == 3) && n[0] == 'F') {
        int v = std::atoi(std::string(n.substr(1)).c_str());
        if (v >= 1 && v <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + v - 1);
    }
    for (auto& e : kNames)
        if (n == e.name) return e.code;
    return KeyCode::None;
}

const char* keyName(KeyCode k) {
    static std::string names[static_cast<size_t>(KeyCode::Count)];
    int i = static_cast<int>(k);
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

float Input::getAxis(std::string_view name) const {
    if (name == "Mouse X") return (mousePos_.x - prevMousePos_.x) * 0.1f;
    if (name == "Mouse Y") return (mousePos_.y - prevMousePos_.y) * 0.1f;
    if (name == "Mouse ScrollWheel") return scroll_ * 0.1f;
    auto k = [&](KeyCode c) { return getKey(c) ? 1.0f : 0.0f; };
    if (name == "Horizontal")
        return std::clamp(k(KeyCode::D) + k(KeyCode::RightArrow) - k(KeyCode::A) - k(KeyCode::LeftArrow),
                          -1.0f, 1.0f);
    if (name == "Vertical")
        return std::clamp(k(KeyCode::W) + k(KeyCode::UpArrow) - k(KeyCode::S) - k(KeyCode::DownArrow), -1.0f,
                          1.0f);
    return 0.0f;
}

void Input::feedTouch(int finger, Vec2 p, bool down) {
    for (auto& f : pendingFingers_)
        if (f.id == finger) {
            f.pos = p;
            f.down = down;
            return;
        }
    pendingFingers_.push_back({finger, p, down});
}

void Input::releaseAll() {
    pendingHeld_.fill(false);
    pendingMouse_.fill(false);
    for (auto& f : pendingFingers_) f.down = false;
}

void Input::updateTouch(int id, bool down, Vec2 pos) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == id; });
    if (it == touches_.end()) {
        if (down) touches_.push_back({id, pos, Vec2(0), TouchPhase::Began});
        return;
    }
    it->deltaPosition = pos - it->position;
    it->position = pos;
    if (!down)
        it->phase = TouchPhase::Ended;
    else
        it->phase = (it->deltaPosition.x != 0 || it->deltaPosition.y != 0) ? TouchPhase::Moved
                                                                           : TouchPhase::Stationary;
}

void Input::input(Runtime&) {
    prevHeld_ = held_;
    held_ = pendingHeld_;
    prevMouse_ = mouse_;
    mouse_ = pendingMouse_;
    prevMousePos_ = mousePos_;
    mousePos_ = pendingMousePos_;
    scroll_ = pendingScroll_;
    pendingScroll_ = 0;
    acceleration_ = pendingAccel_;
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
    // A finger fed this frame, even one lifting, keeps the mouse off finger 0: otherwise the lift would
    // be reported at the mouse's position.
    bool realTouch = false;
    for (auto& f : pendingFingers_) {
        updateTouch(f.id, f.down, f.pos);
        realTouch = true;
    }
    std::erase_if(pendingFingers_, [](const Finger& f) { return !f.down; });
    if (mouseAsTouch_ && !realTouch) {
        bool known =
            std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.fingerId == 0; });
        if (mouse_[0] || known) updateTouch(0, mouse_[0], mousePos_);
    }
}

}  // namespace engine

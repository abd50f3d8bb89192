/*
 * Puts an SDL window with an OpenGL 3.3 core context under the engine. Each frame pumpEvents()
 * empties SDL's queue into handleEvent(), which deals with the fullscreen keys and pads coming and
 * going itself and hands the rest to applySdlEvent(), where they become engine codes and
 * coordinates fed to whichever targets are present. The pixel size and scale kept by refreshSize()
 * are what mouse and touch positions are converted with, so a size change is taken in before its
 * event is passed on. Frames are shown through swap().
 */
#include "engine/platform/window.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_system.hpp"

namespace engine {

// Scancodes name places on the keyboard, so the player's layout does not change the result. The
// three ranges need KeyCode to run in the same order as SDL's codes: SDL_SCANCODE_C is two past A
// and becomes KeyCode::A + 2. Keys without a counterpart give None, which applySdlEvent() drops.
KeyCode keyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // SDL numbers 0 after 9, so the range stops at 9 and 0 has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        // Both Enter keys share one code, so the game cannot tell them apart.
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // the device back key
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Count doubles as "no such button" here; a caller has to test for it before using the result, as
// applySdlEvent() does.
PadButton padButtonFromSdl(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DPadRight;
        default:
            return PadButton::Count;
    }
}

// Same convention as padButtonFromSdl(): Count means an axis the engine does not use.
PadAxis padAxisFromSdl(int axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return PadAxis::Count;
    }
}

// Returns true only when the player asked to quit or close the window. `width` and `height` are in
// drawable pixels, while SDL's mouse positions are in window points, hence `pixelsPerPoint`.
// `minimised` is the caller's state, read and updated here so that pause notices go out only on a
// change.
bool applySdlEvent(const SDL_Event& e, const EventTargets& t, int width, int height, bool& minimised,
                   float pixelsPerPoint) {
    // Points from the top left become pixels from the bottom left. With a height of 1080 and 2
    // pixels per point, y = 100 gives 1079 - 200 = 879.
    auto mouseAt = [&](int x, int y) {
        return Vec2(static_cast<float>(x) * pixelsPerPoint,
                    static_cast<float>(height - 1) - static_cast<float>(y) * pixelsPerPoint);
    };
    switch (e.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (t.runtime) t.runtime->notifyFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys held while focus goes would otherwise stay down.
                    if (t.input) t.input->releaseAll();
                    if (t.runtime) t.runtime->notifyFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!minimised && t.runtime) t.runtime->notifyPause(true);
                    minimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // A restore also follows leaving the maximised state, when nothing was paused;
                    // the flag keeps that from sending a stray resume.
                    if (minimised && t.runtime) t.runtime->notifyPause(false);
                    minimised = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a key held down is fed as one press and one release.
            if (t.input && !e.key.repeat) {
                KeyCode k = keyFromScancode(e.key.keysym.scancode);
                if (k != KeyCode::None) t.input->feedKey(k, e.type == SDL_KEYDOWN);
            }
            break;
        case SDL_MOUSEMOTION:
            // Touch screens also send mouse events; those are already fed as fingers.
            if (t.input && e.motion.which != SDL_TOUCH_MOUSEID)
                t.input->feedMousePosition(mouseAt(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (t.input && e.button.which != SDL_TOUCH_MOUSEID) {
                // Buttons are numbered 0 left, 1 right, 2 middle. Others get -1 and only move the
                // pointer.
                int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
                // The position goes in before the button, so a press counts at the place where it
                // happened even when no motion event came first.
                t.input->feedMousePosition(mouseAt(e.button.x, e.button.y));
                if (b >= 0) t.input->feedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEWHEEL:
            // preciseY carries fractions of a notch, which smooth wheels and touchpads send.
            if (t.input) t.input->feedScroll(e.wheel.preciseY);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (t.input) {
                PadButton b = padButtonFromSdl(e.cbutton.button);
                if (b != PadButton::Count) t.input->feedPadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (t.input) {
                PadAxis a = padAxisFromSdl(e.caxis.axis);
                // SDL counts stick y down; ours is up like the screen's.
                const bool flip = a == PadAxis::LeftY || a == PadAxis::RightY;
                // Scales SDL's 16-bit value so that 32767 becomes 1. A stick pushed halfway up
                // reports about -16384, which is -0.5 here and 0.5 after the flip.
                float v = static_cast<float>(e.caxis.value) / 32767.0f;
                if (a != PadAxis::Count) t.input->feedPadAxis(a, flip ? -v : v);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (t.input) {
                // Finger ids are per device and large; fold them into small ones the game can count.
                int id = static_cast<int>(e.tfinger.fingerId % 10);
                // Finger positions come as fractions of the window with y down, so they scale
                // straight to pixels without pixelsPerPoint: y = 0.25 at a height of 1000 gives
                // 750.
                Vec2 p(e.tfinger.x * static_cast<float>(width),
                       (1.0f - e.tfinger.y) * static_cast<float>(height));
                t.input->feedTouch(id, p, e.type != SDL_FINGERUP);
            }
            break;
        default:
            break;
    }
    return false;
}

// Looks only at the environment and opens nothing, so true does not promise that open() will
// succeed. A variable set to an empty string counts as unset. SDL_VIDEODRIVER is accepted because
// it can name a driver that needs no display server.
bool Window::displayAvailable() {
    auto set = [](const char* v) {
        const char* s = std::getenv(v);
        return s && *s;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

// Returns null with `err` filled in when video, the window or the context cannot be had; missing
// pads or vsync are not failures. The new window's context is current on the calling thread
// afterwards.
std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& err) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Touch events stay touches, and the mouse stays the mouse: Input decides what plays finger 0.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With high DPI allowed, the drawable can hold more pixels than the window has points, which
    // is why refreshSize() asks for both sizes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!w->window_) {
        err = std::string("SDL window: ") + SDL_GetError();
        // The destructor leaves the video subsystem alone when window_ is null, so the start above
        // is undone by hand here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->gl_ = SDL_GL_CreateContext(w->window_);
    if (!w->gl_) {
        err = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_MakeCurrent(w->window_, w->gl_);
    // An interval of -1 asks for adaptive sync, which shows a late frame at once instead of
    // holding it for the next refresh. Drivers without it refuse, and plain vsync is used.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // The size is read back rather than copied from the options, since the drawable may differ
    // from what was asked for.
    w->refreshSize({});
    // Pads are optional: without the subsystem the game still plays on keys, mouse and touch. SDL's
    // built-in mapping database names the buttons of every pad it knows; pads already plugged in
    // arrive as "added" events like ones plugged in later.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) w->pads_ = true;
    return w;
}

// Takes things down in the reverse order of open(): pads before their subsystem, the context
// before its window. SDL counts subsystem starts, so each quit here has to match one that
// succeeded; pads_ and window_ record which did. This also serves a window whose context could not
// be created.
Window::~Window() {
    for (auto& p : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.handle));
    controllers_.clear();
    if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last SDL user also frees SDL's own state (its D-Bus connection among it).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

// Sets the pixel size and the scale between pixels and points: 2560 pixels across 1280 points
// gives 2. A width of 0 points falls back to 1 rather than dividing by zero. The renderer, when
// given, is told the size in pixels.
void Window::refreshSize(const EventTargets& t) {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    int points = 0, unused = 0;
    SDL_GetWindowSize(window_, &points, &unused);
    pixelsPerPoint_ = points > 0 ? static_cast<float>(width_) / static_cast<float>(points) : 1.0f;
    if (t.render) t.render->setScreenSize(width_, height_);
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen_ || !window_) return;
    // The flag follows only a switch SDL accepted, so after a refusal the next toggle tries again.
    // Desktop fullscreen keeps the display's current mode.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

// Takes window units, not pixels, the same as placement() reports, so what that returned can be
// passed back here. Does nothing in fullscreen.
void Window::place(int x, int y, int width, int height) {
    if (!window_ || fullscreen_) return;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, x, y);
}

void Window::placement(int& x, int& y, int& width, int& height) const {
    x = y = width = height = 0;
    if (!window_) return;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
}

// Fullscreen keys and pad plugging end here; everything else goes on to applySdlEvent(). A request
// to close is remembered in closed_, which pumpEvents() reports.
void Window::handleEvent(const SDL_Event& e, const EventTargets& t) {
    // F11 or Alt+Enter. Repeats are excluded so that holding the keys toggles once; they fall
    // through to applySdlEvent(), which ignores them.
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
         ((e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
          (e.key.keysym.mod & KMOD_ALT)))) {
        setFullscreen(!fullscreen_);
        return;  // not also a key the game sees (Enter would confirm)
    }
    if (e.type == SDL_CONTROLLERDEVICEADDED && pads_) {
        // The index names a device; a pad already open (added twice at start-up) is not opened again.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        bool open = false;
        for (auto& p : controllers_) open = open || p.instance == id;
        if (!open)
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                // Stores the instance id, which stays with the pad while it is connected, unlike
                // the device index, which can shift as others come and go.
                controllers_.push_back({c, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))});
                if (t.input) t.input->feedPadConnected(true);
            }
        return;
    }
    // In this event `which` is already an instance id, not a device index as in the added event,
    // so it is compared directly. A pad that was never opened matches nothing and no disconnect is
    // fed.
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (size_t i = 0; i < controllers_.size(); ++i)
            if (controllers_[i].instance == e.cdevice.which) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(controllers_[i].handle));
                controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
                if (t.input) t.input->feedPadConnected(false);
                break;
            }
        return;
    }
    // SIZE_CHANGED comes for resizes made by the program, such as setFullscreen() and place(), as
    // well as by the player; RESIZED alone would miss the former.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refreshSize(t);
    if (applySdlEvent(e, t, width_, height_, minimised_, pixelsPerPoint_)) closed_ = true;
}

// Empties the whole queue even after a close request, then returns false once the window should
// close.
bool Window::pumpEvents(const EventTargets& t) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, t);
    return !closed_;
}

namespace {
// GW_FIRST_FRAME_FD=N: a byte is written to descriptor N as each of the window's first two frames is
// shown (the cleared window, then the first drawn one), for the bench that times the first frame.
void signalFrameShown() {
    // Frames still to be signalled; 0 means finished, whether both bytes went out or a write
    // failed.
    static int left = 2;
    static const int fd = [] {
        const char* v = std::getenv("GW_FIRST_FRAME_FD");
        char* end = nullptr;
        const long n = v ? std::strtol(v, &end, 10) : -1;
        // Only a whole number from 3 to 1023 is taken: "7" works, "7x" does not. Standard input,
        // output and error are thus never written to or closed here. -1 turns signalling off.
        return v && *v && end && !*end && n > 2 && n < 1024 ? static_cast<int>(n) : -1;
    }();
    if (fd < 0 || left == 0) return;
    const char byte = 'f';
    // The first frame takes the count from 2 to 1 and keeps the descriptor open; the second
    // reaches 0 and closes it. A failed write closes it at once, and the check above then prevents
    // a second close.
    if (::write(fd, &byte, 1) != 1 || --left == 0) {
        left = 0;
        ::close(fd);
    }
}
}  // namespace

// The signal comes after the swap, so the bench does not count a frame before it has been handed
// over for display.
void Window::swap() {
    SDL_GL_SwapWindow(window_);
    signalFrameShown();
}

// Shows a plain frame in one colour, with no need for the renderer. The viewport and clear colour
// set here stay in the GL state afterwards.
void Window::presentClear(Vec3 colour) {
    glViewport(0, 0, width_, height_);
    glClearColor(colour.r, colour.g, colour.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    swap();
}

// Returns 0 when the rate is unknown, either because the query failed or because SDL left it
// unspecified, so a caller must check before dividing by it.
int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

}  // namespace engine

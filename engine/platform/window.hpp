#pragma once
// The desktop window: an SDL window with an OpenGL 3.3 core context and vsync, and the translation of
// its events into the input system's feed, the screen size, and the runtime's application notifications
// (focus gained and lost, pause when minimised and resume when restored, quit on close).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Input;
class RenderSystem;
class Runtime;
enum class KeyCode : int;
enum class PadButton : int;
enum class PadAxis : int;

struct WindowOptions {
    std::string title = "Groundworks";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;  // for tests that need a context but no visible window
};

// Where window events go. Any of these may be null.
struct EventTargets {
    Runtime* runtime = nullptr;
    Input* input = nullptr;
    RenderSystem* render = nullptr;
};

class Window {
  public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a display can be reached at all (an X or Wayland display is named, or SDL_VIDEODRIVER is
    // set); false means run headless.
    static bool displayAvailable();
    // Opens the window and makes its GL context current; null with `err` set on failure.
    static std::unique_ptr<Window> open(const WindowOptions& o, std::string& err);

    // Drawable size in pixels (differs from the window size on high-density screens).
    int width() const { return width_; }
    int height() const { return height_; }
    bool minimised() const { return minimised_; }
    // The refresh rate of the display the window is on, in hertz; 0 when the display does not say.
    int refreshRate() const;

    // Fullscreen on the desktop's own resolution, or back to the window it was. F11 and Alt+Enter switch
    // it (handled here, so every run has them).
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // The window's size in points and its position while not fullscreen.
    void place(int x, int y, int width, int height);
    void placement(int& x, int& y, int& width, int& height) const;

    // Handles every waiting event; returns false once the window was asked to close.
    bool pumpEvents(const EventTargets& t);
    void swap();
    // Fills the window with one colour and shows it: the window's first frame, before anything is loaded.
    void presentClear(Vec3 colour);

    // Applies one event (exposed so the translation can be tested without a display).
    void handleEvent(const SDL_Event& e, const EventTargets& t);

  private:
    Window() = default;
    void refreshSize(const EventTargets& t);

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    int width_ = 0, height_ = 0;
    float pixelsPerPoint_ = 1;
    bool minimised_ = false;
    bool closed_ = false;
    bool fullscreen_ = false;
    // Open game controllers, plugged in and out while the game runs.
    struct Pad {
        void* handle;
        int instance;
    };
    std::vector<Pad> controllers_;
    bool pads_ = false;
};

// SDL scancode to key; KeyCode::None for keys the game has no name for.
KeyCode keyFromScancode(int scancode);

// SDL game controller button and axis to ours; Count for ones the game has no name for.
PadButton padButtonFromSdl(int button);
PadAxis padAxisFromSdl(int axis);

// Applies one SDL event to the targets, for a drawable `width` x `height` pixels (SDL counts y from the
// top). Mouse positions come in window points; `pixelsPerPoint` turns them into pixels on high-density
// screens. Returns true for a request to close.
bool applySdlEvent(const SDL_Event& e, const EventTargets& t, int width, int height, bool& minimised,
                   float pixelsPerPoint = 1);

}  // namespace engine

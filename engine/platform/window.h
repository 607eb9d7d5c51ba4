#pragma once
// The desktop window (the desktop back end of platform_window.h): an SDL2 window with an OpenGL ES 3.0 context, resizable, portrait by
// default, aware of high-DPI screens (the GL drawable may be larger than the window). It turns
// SDL's events into the world's input: the primary pointer (left mouse button or first touch,
// see PointerTracker), the keys (named as the browser's KeyboardEvent.key names them) and the
// real screen size, both in the drawable's pixels from the bottom-left. Losing the focus
// tells the world (World::NotifyFocusLost). F11 toggles fullscreen.
//
// A portrait game on a wide window plays in a centred column (`maxAspect`): the world's
// screen is the column, the pointer is measured from the column's corner, and the renderer
// is told to draw there (gameArea(); the sides show the renderer's backdrop).
//
//   auto window = engine::Window::Open({.width = 540, .height = 960});
//   while (window.value()->PumpEvents(world)) {
//       if (window.value()->hidden()) { window.value()->WaitForEvent(100); continue; }
//       world.Step(dt);
//       window.value()->SwapBuffers();
//   }
//
// With `offscreen` SDL's offscreen video driver makes a real context with no display at all
// (tests, screenshots on a server); nothing appears on any screen. One window at a time.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/result.h"
#include "engine/platform/platform_window.h"
#include "engine/platform/pointer_tracker.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class World;

struct WindowSettings {
    std::string title = "Dog Run";
    /// The window's size in screen units (pixels, unless the desktop scales them).
    int width = 540;
    int height = 960;
    /// No display: SDL's offscreen driver.
    bool offscreen = false;
    /// Ask the driver to wait for the display's refresh on each swap.
    bool vsync = true;
    /// Multisampling of the window's framebuffer (0: none); dropped if the driver refuses.
    int samples = 4;
    /// Start fullscreen (the desktop's resolution).
    bool fullscreen = false;
    /// The widest the game's screen may be, width over height (9:16 by default); a wider
    /// window shows the game in a centred column. 0: the whole window.
    float maxAspect = 9.0f / 16.0f;
};

/// The part of a drawable of `size` pixels the game plays in: the whole of it, or a centred
/// column of `maxAspect` (width over height) when it is wider than that. Offset and size in
/// pixels from the bottom-left.
struct GameArea {
    glm::ivec2 offset{0};
    glm::ivec2 size{0};
};
[[nodiscard]] GameArea GameAreaOf(glm::ivec2 size, float maxAspect);

class Window final : public PlatformWindow {
public:
    /// Opens the window and makes its GL context current; fails with SDL's reason (no
    /// display, no ES 3.0 driver).
    [[nodiscard]] static Result<std::unique_ptr<Window>> Open(const WindowSettings& settings);

    /// Whether a window would appear on a screen. Without a display SDL quietly falls back to
    /// its offscreen (or dummy) driver, so a window "opens" that nobody sees: that counts as
    /// no display, unless SDL_VIDEODRIVER asked for that driver. Fails with the reason.
    [[nodiscard]] static Result<void> CheckDisplay();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles every pending event and feeds the screen size (the game area's) and, with
    /// `feedPointer`, this frame's pointer sample, the keys that went down or up and a loss of
    /// the focus to `world`. Returns false once the window has been asked to close.
    bool PumpEvents(World& world, bool feedPointer = true) override;
    /// Where the game plays in the drawable (see GameAreaOf).
    [[nodiscard]] GameArea gameArea() const;
    /// Fullscreen at the desktop's resolution, or back to the window.
    void SetFullscreen(bool on);
    [[nodiscard]] bool fullscreen() const { return fullscreen_; }
    /// Iconified or sent to the background: stop stepping until it is back.
    [[nodiscard]] bool hidden() const override { return minimized_; }
    /// Sleeps until an event arrives or `timeoutMs` have passed (while minimised).
    void WaitForEvent(int timeoutMs);
    /// Shows the frame drawn into the context's framebuffer.
    void SwapBuffers() override;

    /// The GL drawable's size in real pixels.
    [[nodiscard]] glm::ivec2 drawableSize() const override;
    [[nodiscard]] glm::ivec2 windowSize() const;
    /// SDL's video driver ("x11", "wayland", "offscreen").
    [[nodiscard]] std::string videoDriver() const;

private:
    Window() = default;
    void HandleEvent(const SDL_Event& event);
    [[nodiscard]] glm::vec2 MouseToReal(int x, int y) const;
    [[nodiscard]] glm::vec2 FingerToReal(float x, float y) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    PointerTracker pointer_;
    float maxAspect_ = 0.0f;
    std::vector<std::pair<std::string, bool>> keys_;  // since the last pump: key, down
    bool focusLost_ = false;
    bool fullscreen_ = false;
    bool minimized_ = false;
    bool quit_ = false;
};

}  // namespace engine

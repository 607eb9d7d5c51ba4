#pragma once
// What the program draws into and reads the player from, the same short list on every
// platform: one implementation per back end, each in a file of its own — the desktop window
// (window.h: SDL2 and GL ES 3.0) and the browser's canvas (web_canvas.h: WebGL2, emscripten
// only). The program's frame loop is written against this list:
//
//   if (!surface.PumpEvents(world, true)) stop;     // events, screen size, pointer sample
//   if (surface.hidden()) wait;                       // minimised window, hidden page
//   renderer->SetWindowTarget(surface.drawableSize().x, surface.drawableSize().y);
//   world.Step(dt);
//   surface.SwapBuffers();
//
// Opening one is platform-specific (Window::Open, WebCanvas::Open); one at a time.

#include <glm/glm.hpp>

namespace engine {

class World;

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    /// Handles every pending event and feeds the screen size and, with `feedPointer`, this
    /// frame's pointer sample to `world` (drawable pixels from the bottom-left). False once
    /// the player has asked to close (a page never does).
    virtual bool PumpEvents(World& world, bool feedPointer) = 0;
    /// Not on any screen (a minimised window, a hidden page): stop stepping until it is back.
    [[nodiscard]] virtual bool hidden() const = 0;
    /// The GL drawable's size in real pixels.
    [[nodiscard]] virtual glm::ivec2 drawableSize() const = 0;
    /// Shows the frame drawn into the default framebuffer (the browser shows it by itself when
    /// the frame's callback returns: nothing to do there).
    virtual void SwapBuffers() = 0;

protected:
    PlatformWindow() = default;
    PlatformWindow(const PlatformWindow&) = default;
    PlatformWindow& operator=(const PlatformWindow&) = default;
};

}  // namespace engine

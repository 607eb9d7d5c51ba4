#pragma once
// The browser's window onto the game (the browser back end of platform_window.h): a page's <canvas> with a WebGL2 context. It sizes the
// canvas's backbuffer to its CSS size times the device-pixel ratio (capped, so a phone with a
// ratio of 3 draws at 2 for a steady frame rate) and turns the page's touch and mouse events
// into the world's input: the primary pointer (first touch or left mouse button, see
// PointerTracker) and the real screen size, both in backbuffer pixels from the bottom-left.
// Emscripten only.
//
//   auto canvas = engine::WebCanvas::Open({.selector = "#canvas"});
//   // every animation frame:
//   canvas.value()->PumpEvents(world);
//   renderer->SetWindowTarget(canvas.value()->drawableSize().x, canvas.value()->drawableSize().y);
//   world.Step(dt);                      // the browser shows the frame when the callback returns
//
// Touches are taken from the canvas with their default actions prevented (no scrolling, no
// zoom, no emulated mouse clicks after a tap); the mouse goes down on the canvas and is
// followed on the whole window, so a drag that leaves the canvas keeps steering. Losing the
// focus or hiding the page lets go of the pointer. One canvas at a time.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/result.h"
#include "engine/platform/platform_window.h"
#include "engine/platform/pointer_tracker.h"

namespace engine {

class World;

struct WebCanvasSettings {
    /// The canvas element, as a CSS selector.
    std::string selector = "#canvas";
    /// The largest device-pixel ratio drawn at; a screen with more draws at this one.
    double maxPixelRatio = 2.0;
    /// Ask the browser for a multisampled backbuffer.
    bool antialias = true;
};

class WebCanvas final : public PlatformWindow {
public:
    /// Creates the WebGL2 context on the canvas, makes it current and installs the event
    /// handlers; fails when the element is missing or the browser offers no WebGL2.
    [[nodiscard]] static Result<std::unique_ptr<WebCanvas>> Open(const WebCanvasSettings& settings);
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    /// Fits the backbuffer to the canvas's current CSS size and the capped pixel ratio, then
    /// feeds the screen size and, with `feedPointer`, this frame's pointer sample to `world`.
    /// Always true: a page is closed by the browser, not through its events.
    bool PumpEvents(World& world, bool feedPointer = true) override;
    /// The backbuffer's size in real pixels (as of the last PumpEvents).
    [[nodiscard]] glm::ivec2 drawableSize() const override { return drawable_; }
    /// The pixel ratio the backbuffer is drawn at: min(devicePixelRatio, maxPixelRatio).
    [[nodiscard]] double pixelRatio() const { return ratio_; }
    /// The page is hidden (another tab, the phone locked): the browser sends no frames.
    [[nodiscard]] bool hidden() const override { return hidden_; }
    /// Nothing: the browser shows the frame when the animation frame's callback returns.
    void SwapBuffers() override {}
    /// True once since the page was last hidden: whoever steps the world resets its clock.
    bool TakeWasHidden();

    /// The pointer, for the event handlers.
    PointerTracker& pointer() { return pointer_; }
    /// A position in CSS pixels from the viewport's top-left, in backbuffer pixels from the
    /// canvas's bottom-left.
    [[nodiscard]] glm::vec2 ClientToReal(double clientX, double clientY) const;
    void SetHidden(bool hidden);

private:
    WebCanvas() = default;
    void Fit();

    std::string selector_;
    double maxRatio_ = 2.0;
    int context_ = 0;
    PointerTracker pointer_;
    glm::ivec2 drawable_{0, 0};
    double ratio_ = 1.0;
    glm::dvec2 rectOrigin_{0.0};  // the canvas's top-left in the viewport, CSS pixels
    glm::dvec2 rectSize_{1.0};    // its CSS size
    bool hidden_ = false;
    bool wasHidden_ = false;
};

/// A short vibration where the device and browser offer one (navigator.vibrate); false when
/// they do not or refuse (no user gesture yet, a desktop browser).
bool Vibrate(int milliseconds);

}  // namespace engine

#pragma once
// The dogrun program's two ways of showing the game: in a window (or SDL's offscreen stand-in
// for one), and as one picture of a headless run rendered offscreen.
//
//   dogrun::WindowOptions window;
//   window.width = options.windowWidth;
//   window.frames = options.frames;
//   window.screenshot = options.screenshot;
//   window.onFrame = [&](engine::World& w) { return rounds < roundLimit; };
//   return dogrun::RunWindowed(world, window);
//
//   // --headless --screenshot FILE, after the last frame:
//   dogrun::RenderScreenshotOffscreen(world, 540, 960, *options.screenshot);

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace dogrun {

struct WindowOptions {
    std::string title = "Dog Run";
    /// The window's size in real pixels; the game still sees a 1080-wide logical screen.
    int width = 540;
    int height = 960;
    /// Draw with SDL's offscreen video driver: a real window loop with no display.
    bool offscreen = false;
    /// Start fullscreen (F11 toggles).
    bool fullscreen = false;
    /// Stop after this many frames.
    std::optional<std::uint64_t> frames;
    /// Write a PNG of the last frame here when the loop stops (by frames, onFrame or closing).
    std::optional<std::string> screenshot;
    /// Feed the window's mouse and touches to the world as its pointer; off while a bot or a
    /// pointer script drives it (through beforeFrame).
    bool windowPointer = true;
    /// Called before every frame is stepped, after the window's events (feed a scripted
    /// pointer here with World::FeedPointer).
    std::function<void(engine::World&)> beforeFrame;
    /// Called after every frame (drawn, not yet shown); returning false stops the loop.
    std::function<bool(engine::World&)> onFrame;
};

/// Opens the window and plays `world` in it: each frame feeds the pointer and screen size,
/// steps the world by the measured frame time (at most 1/3 s; a frame after the window was
/// minimised counts as one ordinary frame), draws in the world's render phase and paces to
/// world.targetFrameRate(). Load the first scene before calling. Returns the exit status:
/// 0 when the loop ends normally, 1 when the window, the renderer or the screenshot fails
/// (the reason is printed to standard error).
int RunWindowed(engine::World& world, const WindowOptions& options);

/// The widest the game's screen is on a desktop, width over height: a wider window or
/// screenshot shows the game in a centred portrait column, as the browser's page does.
inline constexpr float kMaxGameAspect = 9.0f / 16.0f;

/// Draws the world as it stands (after its last frame) into an offscreen picture of
/// `width` × `height` pixels and writes it as a PNG (0 × 0: the world's real screen size).
/// With `maxAspect` > 0 the world is drawn in the centred column engine::GameAreaOf gives
/// (the world's screen should be that column), the backdrop beside it. Needs no display.
/// False, with the reason on standard error, when it cannot.
bool RenderScreenshotOffscreen(engine::World& world, int width, int height,
                               const std::string& pngPath, float maxAspect = 0.0f);

}  // namespace dogrun

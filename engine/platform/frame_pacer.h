#pragma once
// Frame timing of a window: each frame's duration as measured, capped at 1/3 s, and the wait
// that keeps frames from coming faster than the world's target frame rate (vsync may do
// nothing, under Xvfb for one, so the game paces itself).
//
//   FramePacer pacer;
//   for (;;) {
//       double dt = pacer.BeginFrame(world.targetFrameRate());   // 1/60 on the first frame
//       world.Step(dt);
//       window.SwapBuffers();
//       pacer.WaitForNextFrame(world.targetFrameRate());
//   }
//
// While the window is minimised the program stops stepping; Pause() then Resume() makes the
// first frame after it count as one ordinary frame (1 / target rate), not the time away.

#include <functional>

namespace engine {

class FramePacer {
public:
    static constexpr double kMaxFrameTime = 1.0 / 3.0;

    /// Seconds from an arbitrary start; a steady clock unless a test gives its own. `sleep`
    /// waits a number of seconds (the real one sleeps the thread).
    explicit FramePacer(std::function<double()> clock = {}, std::function<void(double)> sleep = {});

    /// Starts a frame; returns its duration in seconds: the time since the previous frame
    /// began, at most kMaxFrameTime; exactly 1 / targetFps for the first frame and the first
    /// one after a pause.
    double BeginFrame(int targetFps);
    /// Waits until 1 / targetFps after the current frame began; returns at once when that has
    /// passed already (a late frame is not made up by hurrying the next ones).
    void WaitForNextFrame(int targetFps);
    /// The program stopped stepping (minimised); the next BeginFrame counts as one frame.
    void Pause() { fresh_ = true; }

    [[nodiscard]] double now() const { return clock_(); }

private:
    std::function<double()> clock_;
    std::function<void(double)> sleep_;
    double frameStart_ = 0.0;
    bool fresh_ = true;
};

}  // namespace engine

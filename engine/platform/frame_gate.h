#pragma once
// Frame timing where the platform calls the game (the browser's animation frames): they come
// at the display's rate (60, 90, 120 Hz, slower on a busy phone), and the gate says at which
// of them the world steps, so that it steps no faster than its target rate on average, and by
// how much: the time since the last step as measured, capped at 1/3 s. Portable.
//
//   engine::FrameGate gate;
//   // each animation frame, `now` in seconds:
//   if (std::optional<double> dt = gate.Tick(now, world.targetFrameRate())) world.Step(*dt);
//
// The first step, and the first after Pause() (the page was hidden), lasts exactly one frame
// of the target rate, not the time away.

#include <optional>

namespace engine {

class FrameGate {
public:
    static constexpr double kMaxFrameTime = 1.0 / 3.0;

    /// An animation frame at `now` seconds: the duration to step the world by, or nothing
    /// when this animation frame comes too soon after the last step for `targetFps`.
    std::optional<double> Tick(double now, int targetFps);
    /// The frames stopped coming (the page was hidden); the next step counts as one frame.
    void Pause() { fresh_ = true; }

private:
    bool fresh_ = true;
    double lastStep_ = 0.0;
    double due_ = 0.0;  // when the next step is due, from the steps' ideal times
};

}  // namespace engine

/*
 * Paces a loop from frame start to frame start: BeginFrame stamps frameStart_, and
 * WaitForNextFrame sleeps off what is left of the frame counted from that stamp, so it runs after
 * BeginFrame.
 */
#include "engine/platform/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

namespace {

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double FrameLength(int targetFps) {
    return 1.0 / static_cast<double>(std::max(targetFps, 1));
}

}  // namespace

FramePacer::FramePacer(std::function<double()> clock, std::function<void(double)> sleep)
    : clock_(clock ? std::move(clock) : SteadySeconds),
      sleep_(sleep ? std::move(sleep) : SleepSeconds) {}

double FramePacer::BeginFrame(int targetFps) {
    const double t = clock_();
    double dt = FrameLength(targetFps);
    if (!fresh_) dt = std::clamp(t - frameStart_, 0.0, kMaxFrameTime);
    frameStart_ = t;
    fresh_ = false;
    return dt;
}

void FramePacer::WaitForNextFrame(int targetFps) {
    // At 50 fps a frame begun at 2.000 s and checked at 2.015 waits 5 ms; checked at 2.030, the
    // result is negative.
    const double wait = frameStart_ + FrameLength(targetFps) - clock_();
    if (wait > 0.0) sleep_(wait);
}

}  // namespace engine

#include "engine/platform/frame_gate.h"

#include <algorithm>

namespace engine {

std::optional<double> FrameGate::Tick(double now, int targetFps) {
    const double period = 1.0 / static_cast<double>(std::max(targetFps, 1));
    if (fresh_) {
        fresh_ = false;
        lastStep_ = now;
        due_ = now + period;
        return period;
    }
    // A quarter of a frame early still counts: animation frames jitter around their times.
    if (now < due_ - 0.25 * period) return std::nullopt;
    const double dt = std::clamp(now - lastStep_, 0.0, kMaxFrameTime);
    lastStep_ = now;
    // Keep the ideal times (a 90 Hz display then steps 60 times a second, not 45) without
    // building a backlog after a slow frame.
    due_ = std::max(due_ + period, now);
    return dt;
}

}  // namespace engine

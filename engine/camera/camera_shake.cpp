#include "engine/camera/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

namespace {

// The world's switch; it lives as long as the world, across scene loads. No phase.
class ShakeSwitch : public WorldSystem {
public:
    bool enabled = true;
};

constexpr double kTwoPi = 6.283185307179586;
// Game time is counted in frames of float seconds: a microsecond short of the end is the end.
constexpr double kTolerance = 1e-6;

}  // namespace

void CameraShake::SetEnabled(World& world, bool enabled) {
    auto* s = world.GetSystem<ShakeSwitch>();
    if (!s) s = &world.AddSystem<ShakeSwitch>();
    s->enabled = enabled;
}

bool CameraShake::Enabled(World& world) {
    const auto* s = world.GetSystem<ShakeSwitch>();
    return !s || s->enabled;
}

void CameraShake::Shake(float strength) {
    if (!isActiveAndEnabled() || !Enabled(world())) return;
    strength_ = std::max(strength_, std::max(strength, 0.0f));
    elapsed_ = 0.0;
}

void CameraShake::Stop() {
    strength_ = 0.0f;
    elapsed_ = 0.0;
    offset_ = glm::vec3(0.0f);
}

void CameraShake::Step(double dt) {
    if (strength_ <= 0.0f) return;
    elapsed_ += dt;
    if (!Enabled(world()) || !(duration > 0.0f) ||
        elapsed_ >= static_cast<double>(duration) - kTolerance) {
        Stop();
        return;
    }
    const double left = 1.0 - elapsed_ / duration;
    const double size = static_cast<double>(amplitude) * strength_ * left * left;
    const double phase = kTwoPi * frequency * elapsed_;
    // Two unrelated wobbles, so the shake does not trace a line.
    offset_ = glm::vec3(static_cast<float>(size * std::sin(phase)),
                        static_cast<float>(size * 0.7 * std::sin(1.37 * phase + 1.1)), 0.0f);
}

void CameraShake::OnDisable() {
    Stop();
}

}  // namespace engine

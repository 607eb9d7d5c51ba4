#pragma once
// The animation phase: every enabled AnimationController evaluates, then every enabled
// PositionConstraint applies, each in the order they were enabled. Controllers and
// constraints add themselves when enabled (adding the system to the world on first use) and
// leave when disabled.

#include <vector>

#include "engine/core/world.h"

namespace engine {

class AnimationController;
class PositionConstraint;

class AnimationSystem : public WorldSystem {
public:
    /// The world's animation system, added to it if it has none yet.
    static AnimationSystem& Of(World& world);

    void Add(AnimationController& controller);
    void Remove(AnimationController& controller);
    void Add(PositionConstraint& constraint);
    void Remove(PositionConstraint& constraint);

    [[nodiscard]] std::size_t ControllerCount() const { return controllers_.size(); }
    [[nodiscard]] std::size_t ConstraintCount() const { return constraints_.size(); }

    /// Animation phase: controllers (triggers set earlier in the frame take effect here), then
    /// position constraints, so a constraint sees this frame's animated pose.
    void OnPhase(World& world, FramePhase phase) override;

private:
    std::vector<AnimationController*> controllers_;
    std::vector<PositionConstraint*> constraints_;
};

}  // namespace engine

#pragma once
// The animation phase: every enabled AnimationController evaluates, then every enabled
// PositionConstraint applies, each in the order they were enabled. Controllers and
// constraints add themselves when enabled (the world's start-up installs the system) and
// leave when disabled.
//
// Culling: before the controllers evaluate, the system decides which CullPoseWhenFar
// controllers are out of every camera's reach (see animation_controller.h). It keeps them
// sorted along z by their last known position and looks only at those within reach along
// z of a camera, so deciding costs what lies near the cameras, not what lies beyond; the
// positions are refreshed a few per frame.
//
// Sleeping: a culled controller with no fade under way and no trigger set has nothing to do
// in a frame but run its clock. Such a controller sleeps: the walk passes over it without
// touching it, and its clock runs in a packed list of clocks of sleepers, with the very same
// additions its own evaluations would make, so its state time is exact. It wakes (its clock
// back in it) when it comes within reach, when a trigger is set or a state played on it,
// when it is disabled or its destruction is requested, and before any direct Evaluate.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/assert.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine {

class AnimationController;
class CameraSystem;
class PositionConstraint;

class AnimationSystem : public WorldSystem {
public:
    /// Runs in the animation phase.
    AnimationSystem() : WorldSystem({FramePhase::Animation}) {}

    /// The world's animation system (installed at start-up).
    static AnimationSystem& Of(World& world);

    void Add(AnimationController& controller);
    void Remove(AnimationController& controller);
    void Add(PositionConstraint& constraint);
    void Remove(PositionConstraint& constraint);

    [[nodiscard]] std::size_t ControllerCount() const { return controllers_.size() - holes_; }

    /// Animation phase: controllers (triggers set earlier in the frame take effect here), then
    /// position constraints, so a constraint sees this frame's animated pose.
    void OnPhase(World& world, FramePhase phase) override;

    /// Controllers whose positions are read again per frame, round robin.
    static constexpr int kRefreshesPerFrame = 2;
    /// Sleeping controllers, whose clocks run here (see above).
    [[nodiscard]] std::size_t SleeperCount() const { return clocks_.size(); }

private:
    struct ByZ {
        float z;
        AnimationController* controller;
    };
    struct CameraSeen {
        HandleId brain;
        glm::vec3 position;
        bool stillThere;  // seen in this phase
    };
    struct Clock {
        double time;
        float speed;
    };
    friend class AnimationController;  // wakes itself and reads its sleeping clock

    void DecideCulling(World& world);
    void Place(AnimationController& controller);
    void Unsort(AnimationController& controller);
    void SetEveryCulled(bool culled);
    void Sleep(AnimationController& controller);
    void Wake(AnimationController& controller);
    [[nodiscard]] double SleepingTime(std::uint32_t clock) const {
        ENGINE_ASSERT(clock < clocks_.size());
        return clocks_[clock].time;
    }

    std::vector<AnimationController*> controllers_;  // enable order; null: left
    std::vector<std::uint8_t> asleep_;               // per place in controllers_
    std::size_t holes_ = 0;
    std::vector<Clock> clocks_;                   // of the sleepers, any order
    std::vector<AnimationController*> sleepers_;  // the owner of each clock
    std::vector<PositionConstraint*> constraints_;

    // Culling.
    std::vector<AnimationController*> cullers_;   // every CullPoseWhenFar controller, any order
    std::vector<ByZ> byZ_;                        // the placed ones, by z
    std::vector<AnimationController*> unplaced_;  // enabled since the last phase
    std::vector<AnimationController*> near_;      // not culled in the last phase
    std::vector<CameraSeen> seen_;                // camera positions of the last phase
    const CameraSystem* cameras_ = nullptr;       // the world's, once there is one
    std::size_t refreshAt_ = 0;
    float widestReach_ = 0.0f;    // the largest cullRadius of the placed ones
    bool withoutCameras_ = true;  // the last phase saw no camera: nothing is culled
};

}  // namespace engine

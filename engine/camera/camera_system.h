#pragma once
// The camera phase (FramePhase::CamerasAndParticles, after the late update): every enabled
// virtual camera follows and looks, in the order they were enabled, then every enabled
// camera brain takes the live camera's pose, blending when it changed, then every enabled
// CameraFade tests whether it stands between the main camera and the live camera's subject.
//
// Virtual cameras and brains add themselves when enabled (the world's start-up installs the
// system) and leave when disabled or when their destruction is requested. The system also
// keeps the order in which the cameras were enabled, which decides the live one.

#include <vector>

#include "engine/core/world.h"

namespace engine {

class CameraBrain;
class CameraFade;
class VirtualCamera;

class CameraSystem : public WorldSystem {
public:
    /// Runs in the cameras and particles phase.
    CameraSystem() : WorldSystem({FramePhase::CamerasAndParticles}) {}

    /// The world's camera system (installed at start-up).
    static CameraSystem& Of(World& world);

    /// A camera enabled now becomes the most recent one (and so the live one).
    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    void Add(CameraBrain& brain);
    void Remove(CameraBrain& brain);
    void Add(CameraFade& fade);
    void Remove(CameraFade& fade);

    /// The live camera: the most recently enabled one still enabled, or nullptr.
    [[nodiscard]] VirtualCamera* live() const {
        return cameras_.empty() ? nullptr : cameras_.back();
    }
    /// The enabled cameras, least recently enabled first.
    [[nodiscard]] const std::vector<VirtualCamera*>& cameras() const { return cameras_; }
    /// The enabled brains, in the order they were enabled.
    [[nodiscard]] const std::vector<CameraBrain*>& brains() const { return brains_; }

    void OnPhase(World& world, FramePhase phase) override;

private:
    std::vector<VirtualCamera*> cameras_;  // enable order; the back is live
    std::vector<CameraBrain*> brains_;
    std::vector<CameraFade*> fades_;
};

}  // namespace engine

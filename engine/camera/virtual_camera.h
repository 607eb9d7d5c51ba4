#pragma once
// A virtual camera: one way of filming the scene (the chase camera behind the dog, the end
// camera in front of the tower). The main camera's CameraBrain films through whichever
// virtual camera is live and blends when that changes.
//
//   auto* chase = chaseObject.AddComponent<engine::VirtualCamera>();
//   chase->follow = head;                          // Ref<GameObject>
//   chase->followOffset = {0.0f, 9.0f, -11.0f};    // world units, added to the head's position
//   chase->damping = {0.3f, 0.2f, 0.0f};           // lags sideways, never forward
//   chase->lookAt = head;
//   chase->lookAtOffset = {0.0f, 0.0f, 6.0f};      // a point ahead of the dog
//   endCameraObject.SetActive(true);               // the end camera goes live
//
// Switching: a camera is switched on by activating its object (or enabling the component).
// The live camera is the one most recently enabled of those still enabled; when it is
// disabled, deactivated or destroyed, the one enabled before it (and still enabled) is live
// again. The order is kept from the enable steps, so at a scene load the last enabled camera
// in file order is live.
//
// The pose is the camera object's own transform: the camera phase moves it towards the follow
// target and turns it towards the look-at point; without a follow target it stays where it
// is, without a look-at target its rotation stays as placed (a fixed camera).
//
// Every enabled virtual camera is updated in the camera phase (FramePhase::CamerasAndParticles,
// after the late update), whether it is live or not, so a camera that goes live is already
// where it should be; the first update after each enable puts the camera on its follow point
// at once, without damping.

#include <glm/glm.hpp>

#include "engine/camera/camera_pose.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class VirtualCamera : public Component {
public:
    VirtualCamera() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------------

    /// The object followed; an empty handle (cleared, or its object destroyed) stops following.
    Ref<GameObject> follow;
    /// The camera's position relative to the followed object, in world axes and units.
    glm::vec3 followOffset{0.0f};
    /// Lag per world axis, in seconds: after this long only 1 % of a jump of the follow point
    /// is left to catch up on that axis. 0 follows the axis exactly. Independent of frame rate.
    glm::vec3 damping{0.0f};
    /// The object looked at; with an empty handle (or its object destroyed) the rotation stays
    /// as it is.
    Ref<GameObject> lookAt;
    /// The point looked at relative to the look-at object, in world axes and units.
    glm::vec3 lookAtOffset{0.0f};
    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;

    // --- Operations ----------------------------------------------------------------------------

    /// Stops following; the camera stays where it is (it may still look at its target).
    void ClearFollow() { follow.Reset(); }

    /// The pose this camera films with: its object's world position and rotation, and its
    /// field of view.
    [[nodiscard]] CameraPose pose() const;

    /// Moves and turns the camera for a frame of `dt` seconds. The CameraSystem calls it in
    /// every camera phase while the camera is enabled.
    void UpdateCamera(double dt);

    /// The fraction of a follow error left after `dt` seconds with `damping` seconds of lag:
    /// 0.01 after exactly `damping` seconds; 0 when `damping` is 0 or less.
    [[nodiscard]] static double Residual(double damping, double dt);

    void VisitRefs(RefRemapper& remap) override {
        remap(follow);
        remap(lookAt);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    bool snap_ = true;  // the next update goes straight to the follow point
};

}  // namespace engine

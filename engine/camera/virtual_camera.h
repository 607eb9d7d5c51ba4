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
//
// Framing that grows with the subject. A long subject (an animal whose body grows, a train) is
// filmed from its follow target at one end; `extentTarget` names the other end. Its extent is
// the distance between the two, and for every unit of extent beyond `extentBase` the camera
// adds `followOffsetPerUnit` to its follow offset and `lookAtOffsetPerUnit` to its look-at
// offset, so it pulls back and up as the subject lengthens and comes in again as it shrinks:
//
//   chase->extentTarget = tail;                     // the far end of the subject
//   chase->extentBase = 3.35f;                      // the offsets above hold at this length
//   chase->followOffsetPerUnit = {0.0f, 0.8f, -1.25f};
//   chase->lookAtOffsetPerUnit = {0.0f, 0.0f, -0.4f};
//   chase->extentDamping = 0.8f;                    // eased over about 0.8 s
//
// The framing follows the extent through a critically damped spring (`extentDamping` seconds
// until 1 % of a step is left), so a sudden change of length (a body that shrinks by twenty
// units in half a second) eases out of rest and into the new framing, with no jump in position
// or speed. The extent holds while either end is missing (a cleared follow target keeps the
// framing it had); the first update after each enable takes the extent as it is.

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
    /// Half the view's height in world units for an orthographic camera (maps, views from
    /// above); 0: a perspective camera of `fieldOfView`.
    float orthographicSize = 0.0f;

    /// The far end of a long subject whose length widens the framing; empty: a fixed framing.
    Ref<GameObject> extentTarget;
    /// The extent (world units from the follow target to `extentTarget`) at which
    /// `followOffset` and `lookAtOffset` stand as given; a shorter extent uses them unchanged.
    float extentBase = 0.0f;
    /// World units added to `followOffset` per unit of extent beyond `extentBase`.
    glm::vec3 followOffsetPerUnit{0.0f};
    /// World units added to `lookAtOffset` per unit of extent beyond `extentBase`.
    glm::vec3 lookAtOffsetPerUnit{0.0f};
    /// Lag of the framing in seconds: after this long only 1 % of a step change of the extent
    /// is left to catch up on (critically damped: no overshoot). 0 follows the extent exactly.
    float extentDamping = 0.0f;

    // --- Operations ----------------------------------------------------------------------------

    /// Stops following; the camera stays where it is (it may still look at its target).
    void ClearFollow() { follow.Reset(); }

    /// The pose this camera films with: its object's world position and rotation, and its
    /// field of view; a CameraShake on the same object adds its offset to the position.
    [[nodiscard]] CameraPose pose() const;

    /// Moves and turns the camera for a frame of `dt` seconds. The CameraSystem calls it in
    /// every camera phase while the camera is enabled.
    void UpdateCamera(double dt);

    /// The fraction of a follow error left after `dt` seconds with `damping` seconds of lag:
    /// 0.01 after exactly `damping` seconds; 0 when `damping` is 0 or less.
    [[nodiscard]] static double Residual(double damping, double dt);

    /// The extent the framing uses now (eased), in world units; 0 before the first update.
    [[nodiscard]] float extent() const { return static_cast<float>(extent_); }
    /// The ends of what the camera films: its follow target's position in `a` and its extent
    /// target's in `b` (`a` again without one); false, leaving them, with no follow target.
    [[nodiscard]] bool Subject(glm::vec3& a, glm::vec3& b) const;
    /// The follow and look-at offsets of the framing now, growth included.
    [[nodiscard]] glm::vec3 currentFollowOffset() const;
    [[nodiscard]] glm::vec3 currentLookAtOffset() const;

    void VisitRefs(RefRemapper& remap) override {
        remap(follow);
        remap(lookAt);
        remap(extentTarget);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    void UpdateExtent(double dt);
    /// Units of extent beyond `extentBase`, never below 0.
    [[nodiscard]] float Growth() const;

    bool snap_ = true;             // the next update goes straight to the follow point
    bool snapExtent_ = true;       // the next measured extent is taken as it is
    double extent_ = 0.0;          // the spring's position, world units
    double extentVelocity_ = 0.0;  // and its speed, units per second
};

}  // namespace engine

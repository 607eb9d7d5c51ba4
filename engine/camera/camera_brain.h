#pragma once
// The main camera: a CameraBrain component on the object the game films from. In every
// camera phase (FramePhase::CamerasAndParticles, after the virtual cameras have moved) it
// takes the pose of the live virtual camera and writes it onto its own object's transform;
// when the live camera changes it blends from the pose it had to the new camera's over
// `blendTime` seconds of game time.
//
//   GameObject& main = world.CreateObject("Main Camera");
//   auto* brain = main.AddComponent<engine::CameraBrain>();
//   brain->blendTime = 1.0f;
//   ...
//   glm::vec3 s = brain->WorldToScreen(head.transform().position());
//   if (s.z > 0.0f) heartIcon.transform().SetPosition(s);   // a UI object's world position
//                                                            // is in screen pixels
//
// Why a component and not a world system: the main camera is an object of the scene (the
// renderer films from its transform, designers set its blend time in the scene file), while
// the per-frame work is the CameraSystem's, which calls the brain in the camera phase.
//
// Blending: the blend starts in the camera phase of the frame in which the brain first sees
// the new live camera, at progress 0 (the pose it had), and advances by the frame time from
// the next frame on; it ends, exactly on the new camera's pose, in the frame in which
// blendTime seconds have elapsed (with the engine's microsecond tolerance). Meanwhile the
// pose is the eased mix of the two ends: the new camera as it moves, and the previous live
// camera as it moves while it stays enabled (its last pose once it is disabled or gone). A
// change of live camera during a blend starts a new blend from the current, mixed pose, so
// the picture never jumps. The first live camera a brain sees, and every change with a
// blendTime of 0, is a cut. With no live camera the brain holds its last pose.

#include <glm/glm.hpp>

#include "engine/camera/camera_pose.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/tween/ease.h"

namespace engine {

class VirtualCamera;
class World;

class CameraBrain : public Component {
public:
    CameraBrain() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------------

    /// Seconds of game time a change of live camera takes; 0 cuts.
    float blendTime = 1.0f;
    /// The blend's curve, ease in-out by default.
    Ease blendEase = Ease::InOutSine;
    /// Distances of the near and far clipping planes in world units (for the renderer).
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;

    // --- What the renderer and the game read ---------------------------------------------------

    /// The main camera's pose as of the last camera phase (its object's transform, and the
    /// field of view).
    [[nodiscard]] const CameraPose& pose() const { return pose_; }
    /// The eased progress of the current blend, 0 at its start and 1 at its end; 1 when
    /// there is no blend.
    [[nodiscard]] float blendProgress() const { return blendProgress_; }
    [[nodiscard]] bool IsBlending() const { return blending_; }
    /// The live camera as of the last camera phase, or nullptr.
    [[nodiscard]] VirtualCamera* liveCamera() const { return live_.Get(); }

    /// Projects a world point through the main camera onto the world's logical screen
    /// (World::screenSize(), 1080 wide): x and y in pixels from the bottom-left, z the depth
    /// along the view direction in world units (negative behind the camera). Uses the pose of
    /// the last camera phase.
    [[nodiscard]] glm::vec3 WorldToScreen(const glm::vec3& world) const;
    /// World to camera space, from the current pose.
    [[nodiscard]] glm::mat4 ViewMatrix() const { return pose_.ViewMatrix(); }
    /// Camera to clip space for the logical screen's aspect and the clipping planes.
    [[nodiscard]] glm::mat4 ProjectionMatrix() const;

    /// The first enabled brain of the world (the main camera), or nullptr.
    [[nodiscard]] static CameraBrain* Main(World& world);

    /// Takes the live camera's pose for a frame of `dt` seconds. The CameraSystem calls it in
    /// every camera phase while the brain is enabled, after the virtual cameras have moved.
    void UpdateBrain(double dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    void WriteTransform();

    CameraPose pose_;
    Ref<VirtualCamera> live_;  // the live camera the brain last saw
    bool sawCamera_ = false;   // a live camera has been seen (the first one cuts)
    bool blending_ = false;
    double blendElapsed_ = 0.0;
    float blendProgress_ = 1.0f;
    CameraPose from_;                // the blend's start: the previous live camera's pose
    Ref<VirtualCamera> fromCamera_;  // tracked while it stays enabled; empty: `from_` is fixed
};

}  // namespace engine

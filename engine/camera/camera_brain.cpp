/*
 * Follows whichever virtual camera the CameraSystem reports as live and puts the resulting pose on
 * the brain's own transform. UpdateBrain settles the blend state first, then computes pose_, then
 * writes the transform. The projection methods only read pose_, so between updates they answer for
 * the last one.
 */
#include "engine/camera/camera_brain.h"

#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {

glm::vec3 CameraBrain::WorldToScreen(const glm::vec3& world) const {
    return pose_.WorldToScreen(world, this->world().screenSize());
}

glm::mat4 CameraBrain::ProjectionMatrix() const {
    const glm::vec2 screen = world().screenSize();
    return pose_.ProjectionMatrix(screen.x / screen.y, nearPlane, farPlane);
}

CameraBrain* CameraBrain::Main(World& world) {
    auto* system = world.GetSystem<CameraSystem>();
    return system && !system->brains().empty() ? system->brains().front() : nullptr;
}

void CameraBrain::UpdateBrain(double dt) {
    VirtualCamera* live = CameraSystem::Of(world()).live();
    if (live != live_.Get()) {
        const bool cut = !sawCamera_ || blendTime <= 0.0f;
        if (live && !cut) {
            // From where the picture is now: the old camera's pose, or a blend's mix.
            from_ = pose_;
            // A change in mid-blend leaves this empty, so from_ stays the frozen mix; tracking the
            // old camera would make the picture jump from the mix to that camera's full pose. It
            // has to be read before blending_ and live_ are overwritten.
            fromCamera_ = blending_ ? Ref<VirtualCamera>() : live_;
            blending_ = true;
            blendElapsed_ = 0.0;
            blendProgress_ = 0.0f;
        } else {
            blending_ = false;
            blendProgress_ = 1.0f;
        }
        live_ = live;
        if (live) sawCamera_ = true;
    } else if (blending_) {
        blendElapsed_ += dt;
        // Testing the end first also keeps a blendTime set to 0 in mid-blend out of the division
        // below. With blendTime 1 and frames of 0.25, progress enters the curve as 0.25, 0.5 and
        // 0.75, and the fourth frame ends the blend.
        if (blendElapsed_ + kTimeTolerance >= static_cast<double>(blendTime)) {
            blending_ = false;
            blendProgress_ = 1.0f;
        } else {
            const float t = static_cast<float>(blendElapsed_ / static_cast<double>(blendTime));
            blendProgress_ = ApplyEase(blendEase, t);
        }
    }

    if (!live) return;  // hold the last pose
    if (blending_) {
        if (VirtualCamera* from = fromCamera_.Get(); from && from->isActiveAndEnabled()) {
            // Refreshed every frame, so from_ already holds the last pose when the old camera is
            // disabled.
            from_ = from->pose();
        }
        pose_ = CameraPose::Mix(from_, live->pose(), blendProgress_);
    } else {
        pose_ = live->pose();
    }
    WriteTransform();
}

void CameraBrain::WriteTransform() {
    Transform& t = transform();
    t.SetPosition(pose_.position);
    t.SetRotation(pose_.rotation);
}

void CameraBrain::Awake() {
    const Transform& t = transform();
    pose_ = {t.position(), t.rotation(), pose_.fieldOfView, pose_.orthographicSize};
    live_.Reset();
    fromCamera_.Reset();
    sawCamera_ = false;
    blending_ = false;
    blendProgress_ = 1.0f;
}

void CameraBrain::OnEnable() {
    CameraSystem::Of(world()).Add(*this);
}

void CameraBrain::OnDisable() {
    CameraSystem::Of(world()).Remove(*this);
}

void CameraBrain::OnDestroyRequested() {
    if (auto* system = world().GetSystem<CameraSystem>()) system->Remove(*this);
}

}  // namespace engine

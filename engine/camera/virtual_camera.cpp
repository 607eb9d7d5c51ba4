#include "engine/camera/virtual_camera.h"

#include <cmath>

#include "engine/camera/camera_system.h"
#include "engine/core/world.h"

namespace engine {

CameraPose VirtualCamera::pose() const {
    const Transform& t = transform();
    return {t.position(), t.rotation(), fieldOfView};
}

double VirtualCamera::Residual(double damping, double dt) {
    if (damping <= 0.0) return 0.0;
    // A pure exponential decay, so n frames of dt leave exactly what one frame of n * dt
    // leaves: the lag does not depend on the frame rate.
    return std::pow(0.01, dt / damping);
}

void VirtualCamera::UpdateCamera(double dt) {
    Transform& t = transform();
    // A target whose destruction has been requested is gone for the game already.
    if (GameObject* target = follow.Get(); target && !target->IsDestroyed()) {
        const glm::vec3 goal = target->transform().position() + followOffset;
        glm::vec3 p = t.position();
        for (int axis = 0; axis < 3; ++axis) {
            const double keep = snap_ ? 0.0 : Residual(damping[axis], dt);
            p[axis] = goal[axis] + (p[axis] - goal[axis]) * static_cast<float>(keep);
        }
        t.SetPosition(p);
        snap_ = false;
    }
    if (GameObject* target = lookAt.Get(); target && !target->IsDestroyed()) {
        const glm::vec3 point = target->transform().position() + lookAtOffset;
        const glm::vec3 direction = point - t.position();
        if (glm::length(direction) > 1e-6f) t.SetRotation(LookRotation(direction));
    }
}

void VirtualCamera::OnEnable() {
    snap_ = true;
    CameraSystem::Of(world()).Add(*this);
}

void VirtualCamera::OnDisable() {
    CameraSystem::Of(world()).Remove(*this);
}

// Destruction takes effect at once: the camera stops being live in this frame's camera phase.
void VirtualCamera::OnDestroyRequested() {
    if (auto* system = world().GetSystem<CameraSystem>()) system->Remove(*this);
}

}  // namespace engine

#include "engine/camera/virtual_camera.h"

#include <cmath>

#include "engine/camera/camera_shake.h"
#include "engine/camera/camera_system.h"
#include "engine/core/world.h"

namespace engine {

CameraPose VirtualCamera::pose() const {
    const Transform& t = transform();
    glm::vec3 position = t.position();
    if (const auto* shake = gameObject().GetComponent<CameraShake>(); shake && shake->shaking()) {
        position += t.rotation() * shake->offset();
    }
    return {position, t.rotation(), fieldOfView, orthographicSize};
}

double VirtualCamera::Residual(double damping, double dt) {
    if (damping <= 0.0) return 0.0;
    // A pure exponential decay, so n frames of dt leave exactly what one frame of n * dt
    // leaves: the lag does not depend on the frame rate.
    return std::pow(0.01, dt / damping);
}

namespace {

// A target whose destruction has been requested is gone for the game already.
GameObject* Alive(const Ref<GameObject>& ref) {
    GameObject* object = ref.Get();
    return object && !object->IsDestroyed() ? object : nullptr;
}

// x for which a critically damped spring released at rest has (1 + x) e^-x = 1 % of its
// error left after x / omega seconds.
constexpr double kOnePercentCritical = 6.638352067993813;

}  // namespace

float VirtualCamera::Growth() const {
    const auto e = static_cast<float>(extent_);
    return e > extentBase ? e - extentBase : 0.0f;
}

glm::vec3 VirtualCamera::currentFollowOffset() const {
    return followOffset + followOffsetPerUnit * Growth();
}

glm::vec3 VirtualCamera::currentLookAtOffset() const {
    return lookAtOffset + lookAtOffsetPerUnit * Growth();
}

bool VirtualCamera::Subject(glm::vec3& a, glm::vec3& b) const {
    const GameObject* from = Alive(follow);
    if (!from) return false;
    a = from->transform().position();
    const GameObject* to = Alive(extentTarget);
    b = to ? to->transform().position() : a;
    return true;
}

void VirtualCamera::UpdateExtent(double dt) {
    GameObject* from = Alive(follow);
    GameObject* to = Alive(extentTarget);
    if (!from || !to) return;  // hold the framing
    const double goal = glm::length(to->transform().position() - from->transform().position());
    if (snapExtent_ || extentDamping <= 0.0f) {
        extent_ = goal;
        extentVelocity_ = 0.0;
        snapExtent_ = false;
        return;
    }
    // The exact step of x'' = -w^2 (x - goal) - 2 w x' over dt with the goal held, so the
    // spring's path does not depend on the frame rate while the goal stands still.
    const double omega = kOnePercentCritical / static_cast<double>(extentDamping);
    const double error = extent_ - goal;
    const double j = extentVelocity_ + omega * error;
    const double decay = std::exp(-omega * dt);
    extent_ = goal + (error + j * dt) * decay;
    extentVelocity_ = (extentVelocity_ - omega * j * dt) * decay;
}

void VirtualCamera::UpdateCamera(double dt) {
    if (auto* shake = gameObject().GetComponent<CameraShake>()) shake->Step(dt);
    Transform& t = transform();
    UpdateExtent(dt);
    if (GameObject* target = Alive(follow)) {
        const glm::vec3 goal = target->transform().position() + currentFollowOffset();
        glm::vec3 p = t.position();
        for (int axis = 0; axis < 3; ++axis) {
            const double keep = snap_ ? 0.0 : Residual(damping[axis], dt);
            p[axis] = goal[axis] + (p[axis] - goal[axis]) * static_cast<float>(keep);
        }
        t.SetPosition(p);
        snap_ = false;
    }
    if (GameObject* target = Alive(lookAt)) {
        const glm::vec3 point = target->transform().position() + currentLookAtOffset();
        const glm::vec3 direction = point - t.position();
        if (glm::length(direction) > 1e-6f) t.SetRotation(LookRotation(direction));
    }
}

void VirtualCamera::OnEnable() {
    snap_ = true;
    snapExtent_ = true;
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

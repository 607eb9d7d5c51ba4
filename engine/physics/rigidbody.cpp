/*
 * Each setter stores its value in the body's own description and, while the body is in the physics
 * world, forwards it there too, so a value set outside the world is kept. Enabling enters the body
 * through the PhysicsSystem; disabling, a destruction request and the destructor leave through it.
 * Velocities are read from the simulation while the body is in the world and from the description
 * otherwise.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"

namespace engine {

// The place in the world keeps its defaults (no system, null id), so the copy enters only through
// its own OnEnable.
Rigidbody::Rigidbody(const Rigidbody& other) : Component(other), desc_(other.desc_) {
    takesFrameSteps_ = false;
}

Rigidbody::~Rigidbody() {
    // A body that never entered has no system to leave.
    if (system_ != nullptr) system_->Leave(*this);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    desc_.isKinematic = isKinematic;
    if (IsInWorld()) system_->physicsWorld().SetKinematic(id_, isKinematic);
}

void Rigidbody::SetMass(float mass) {
    // The comparison is false for NaN as well, so that also becomes 1 kg.
    desc_.mass = mass > 0.0f ? mass : 1.0f;
    if (IsInWorld()) system_->physicsWorld().SetMass(id_, desc_.mass);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    desc_.useGravity = useGravity;
    if (IsInWorld()) system_->physicsWorld().SetUseGravity(id_, useGravity);
}

void Rigidbody::SetDrag(float drag) {
    desc_.linearDamping = drag;
    if (IsInWorld()) {
        // The world sets both dampings in one call, so the angular one is passed along unchanged.
        system_->physicsWorld().SetDamping(id_, desc_.linearDamping, desc_.angularDamping);
    }
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    desc_.angularDamping = angularDrag;
    if (IsInWorld()) {
        system_->physicsWorld().SetDamping(id_, desc_.linearDamping, desc_.angularDamping);
    }
}

glm::vec3 Rigidbody::velocity() const {
    return IsInWorld() ? system_->physicsWorld().GetVelocity(id_) : desc_.velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    desc_.velocity = velocity;
    if (IsInWorld()) system_->physicsWorld().SetVelocity(id_, velocity);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return IsInWorld() ? system_->physicsWorld().GetAngularVelocity(id_) : desc_.angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
    desc_.angularVelocity = angularVelocity;
    if (IsInWorld()) system_->physicsWorld().SetAngularVelocity(id_, angularVelocity);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!IsInWorld()) return;
    // The world takes only impulses: a force of 50 N over a 0.02 s step becomes 1 N·s, while an
    // impulse passes unscaled.
    const float scale =
        mode == ForceMode::Force ? static_cast<float>(world().fixedDeltaTime()) : 1.0f;
    system_->physicsWorld().AddImpulse(id_, force * scale);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!IsInWorld()) return;
    const float scale =
        mode == ForceMode::Force ? static_cast<float>(world().fixedDeltaTime()) : 1.0f;
    system_->physicsWorld().AddTorqueImpulse(id_, torque * scale);
}

bool Rigidbody::IsSleeping() const {
    return IsInWorld() && system_->physicsWorld().IsSleeping(id_);
}

void Rigidbody::WakeUp() {
    if (IsInWorld()) system_->physicsWorld().WakeUp(id_);
}

void Rigidbody::OnEnable() {
    PhysicsSystem::Of(world()).Enter(*this);
}

void Rigidbody::OnDisable() {
    if (system_ != nullptr) system_->Leave(*this);
}

void Rigidbody::OnDestroyRequested() {
    if (system_ != nullptr) system_->Leave(*this);
}

}  // namespace engine

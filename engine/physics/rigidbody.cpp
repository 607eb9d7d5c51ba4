/*
 * Keeps a body's settings in fields and mirrors them into the physics simulation while the body is
 * in the world. Enabling hands the component to PhysicsSystem::Enter, which creates the simulated
 * body from the fields; disabling, a destruction request or the destructor goes through Leave,
 * which removes it. Setters store the value first and forward it only when a body exists, so
 * changes made while out of the world take effect at the next Enter.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"

namespace engine {

// The body id and system pointer are not copied, so the copy gets its own body when it enters. The
// velocities are the source's stored fields, which can lag behind its simulated ones.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      isKinematic_(other.isKinematic_),
      mass_(other.mass_),
      useGravity_(other.useGravity_),
      velocity_(other.velocity_),
      angularVelocity_(other.angularVelocity_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_) {
    takesFrameSteps_ = false;
}

// Leave returns at once if an earlier disable or destruction request already took the body out.
Rigidbody::~Rigidbody() {
    if (system_ != nullptr) system_->Leave(*this);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    isKinematic_ = isKinematic;
    if (IsInWorld()) system_->physicsWorld().SetKinematic(id_, isKinematic);
}

void Rigidbody::SetMass(float mass) {
    // Zero, negative and NaN masses all fail the comparison and become 1, so SetMass(-2) stores 1.
    mass_ = mass > 0.0f ? mass : 1.0f;
    if (IsInWorld()) system_->physicsWorld().SetMass(id_, mass_);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (IsInWorld()) system_->physicsWorld().SetUseGravity(id_, useGravity);
}

void Rigidbody::SetDrag(float drag) {
    drag_ = drag;
    // SetDamping takes both values, so the unchanged angular drag is passed along.
    if (IsInWorld()) system_->physicsWorld().SetDamping(id_, drag_, angularDrag_);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    angularDrag_ = angularDrag;
    if (IsInWorld()) system_->physicsWorld().SetDamping(id_, drag_, angularDrag_);
}

glm::vec3 Rigidbody::velocity() const {
    // The step changes only the simulated velocity; the field catches up when Leave copies it back
    // from a non-kinematic body.
    return IsInWorld() ? system_->physicsWorld().GetVelocity(id_) : velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    velocity_ = velocity;
    if (IsInWorld()) system_->physicsWorld().SetVelocity(id_, velocity);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return IsInWorld() ? system_->physicsWorld().GetAngularVelocity(id_) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
    angularVelocity_ = angularVelocity;
    if (IsInWorld()) system_->physicsWorld().SetAngularVelocity(id_, angularVelocity);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!IsInWorld()) return;
    // A Force is spread over one fixed step: 10 with a 0.02 s step adds an impulse of 0.2. Other
    // modes are applied whole.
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

/*
 * Keeps a collider's own settings and passes changes on to the physics world while the collider is
 * in it. Setters store the value first and forward it only when inWorld_ is set; outside the
 * world, storing is all they do. The component callbacks enter and leave through PhysicsSystem,
 * and each shape class supplies Shape(), which the base reads to push a new form.
 */
#include "engine/physics/collider.h"

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"

namespace engine {

// --- Collider ------------------------------------------------------------------------------

Collider::Collider(const Collider& other)
    : Component(other), desc_(other.desc_), layer_(other.layer_) {
    // The default constructor's body does not run for a copy, so the flag is set here too. The
    // system, id, body and inWorld_ members are left at their initial values.
    takesFrameSteps_ = false;
}

Collider::~Collider() {
    // Normally gone already (OnDestroy); a collider deleted some other way must not leave a
    // shape behind that names it. The world's systems outlive its objects.
    if (system_ != nullptr) system_->Leave(*this, true);
}

void Collider::SetIsTrigger(bool isTrigger) {
    desc_.isTrigger = isTrigger;
    // Here and in the other setters system_ is used without a null check, so inWorld_ may be true
    // only while system_ is set.
    if (inWorld_) system_->physicsWorld().SetTrigger(id_, isTrigger);
}

void Collider::SetLayer(int layer) {
    layer_ = layer;
    if (inWorld_) system_->physicsWorld().SetLayers(id_, LayerBits());
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
    desc_.material = material;
    if (inWorld_) {
        system_->physicsWorld().SetMaterial(id_, material.friction, material.restitution);
    }
}

std::uint32_t Collider::LayerBits() const {
    // Layer 5 gives 32, while -1 or 40 gives 1, the bit of layer 0. The range test also keeps the
    // shift defined.
    return layer_ >= 0 && layer_ < 32 ? std::uint32_t{1} << layer_ : 1u;
}

physics::Aabb Collider::bounds() const {
    // The minimum exceeds the maximum on every axis, which marks the box as empty.
    if (!inWorld_) return {glm::vec3(1.0f), glm::vec3(-1.0f)};
    return system_->physicsWorld().GetBounds(id_);
}

// Reads the form back through the virtual Shape(), so a setter must store its new value before
// calling this.
void Collider::ShapeChanged() {
    if (inWorld_) system_->physicsWorld().SetColliderShape(id_, Shape());
}

void Collider::OnEnable() {
    PhysicsSystem::Of(world()).Enter(*this);
}

void Collider::OnDisable() {
    // Disabling passes false, where the destruction paths and the destructor pass true.
    if (system_ != nullptr) system_->Leave(*this, false);
}

void Collider::OnDestroyRequested() {
    if (system_ != nullptr) system_->Leave(*this, true);
}

void Collider::OnDestroy() {
    // A scene unload disables, then destroys, without a destruction request.
    if (system_ != nullptr) system_->Leave(*this, true);
}

// --- Shapes ----------------------------------------------------------------------------------

void BoxCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
    size_ = size;
    ShapeChanged();
}

physics::ColliderShape BoxCollider::Shape() const {
    return physics::ColliderShape::Box(center_, size_);
}

void SphereCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

physics::ColliderShape SphereCollider::Shape() const {
    return physics::ColliderShape::Sphere(center_, radius_);
}

void CapsuleCollider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    direction_ = direction;
    ShapeChanged();
}

physics::ColliderShape CapsuleCollider::Shape() const {
    int axis = static_cast<int>(direction_);
    // An enum can hold a number outside its named values; 7, for example, falls back to 1, the Y
    // axis, which is also the default direction.
    if (axis < 0 || axis > 2) axis = 1;
    return physics::ColliderShape::Capsule(center_, radius_, height_, axis);
}

}  // namespace engine

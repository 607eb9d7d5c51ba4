/*
 * Derives world placement on demand by walking up the parent chain, so no cached matrix can go
 * stale, and keeps the object tree and its active flags consistent. Setters store local values and
 * report to the world's listener; world setters first convert into the parent's space. Each object
 * is owned by its parent's child list or its scene's root list, and SetParent moves that
 * ownership. Attach, SetActive and SetParent lead to the world's creation and activation calls,
 * which may change the tree again while they run.
 */
#include "engine/core/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/world.h"

namespace engine {

// --- Transform -------------------------------------------------------------------------

void Transform::Changed() {
    if (TransformListener* listener = owner_->world_->transformListener()) {
        listener->OnTransformChanged(*owner_);
    }
}

// The rightmost quaternion acts on a vector first. With (90, 90, 0), forward (0, 0, 1) turns about
// x to (0, -1, 0), which the y turn then leaves alone.
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Applied z first, then x, then y, as designers expect from an editor.
    SetLocalRotation(glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
                     glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                     glm::angleAxis(r.z, glm::vec3(0, 0, 1)));
}

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    // Translation * rotation * scale means a point is scaled first and moved last: with scale 2
    // and position x = 1, local x = 3 lands at 7.
    m *= glm::toMat4(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
    const Transform* p = parent();
    return p ? p->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    // Only the parent's matrix is needed, because an object's own rotation and scale do not move
    // its origin.
    return p ? glm::vec3(p->LocalToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    const Transform* p = parent();
    SetLocalPosition(p ? glm::vec3(glm::inverse(p->LocalToWorld()) * glm::vec4(world, 1.0f))
                       : world);
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    const Transform* p = parent();
    // Solves parent * local = world for local; the inverse must stand on the left, since
    // quaternion products do not commute.
    SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

// --- GameObject ------------------------------------------------------------------------

GameObject::GameObject(World* world, std::string name) : world_(world), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it belongs to.
    children_.clear();
    components_.clear();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // Taken before the move below empties the pointer; the component itself stays at the same
    // address.
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    if (!scene_ || !scene_->live_) return;  // templates never run
    world_->Register(c);
    if (world_->deferCreation_ > 0) return;  // created with the rest of its scene or copy
    if (activeInHierarchy_) world_->AwakeComponent(c);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root has no parent flag to inherit, so its scene being live takes that place.
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->live_);
    RefreshHierarchy(parentActive);
}

void GameObject::RefreshHierarchy(bool parentActive) {
    const bool now = activeSelf_ && parentActive && scene_ && scene_->live_;
    // Descendants depend on what lies above only through this flag, so an unchanged value ends the
    // walk: below a child switched off itself, toggling the parent changes nothing.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    world_->OnHierarchyChanged(*this, now);
    // The object's state as it is now: one of its steps may have switched it again.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // Indexing and rereading the size keep the loop valid if a step adds children and the
        // vector reallocates.
        children_[i]->RefreshHierarchy(activeInHierarchy_);
    }
}

GameObject* GameObject::FindChild(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
    }
    return nullptr;
}

namespace {
// The assignment comes in as a function pointer because scene_ is private: the lambda in SetParent
// has access, this free function does not.
void SetSceneRecursive(GameObject& object, Scene* scene, void (*assign)(GameObject&, Scene*)) {
    assign(object, scene);
    for (const auto& child : object.children()) SetSceneRecursive(*child, scene, assign);
}
}  // namespace

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) return;  // a parent cannot move under its own child
    }
    // Read before relinking, while the parent chain still gives the old placement.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it =
        std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // Takes ownership out before the erase, which would otherwise destroy this object in the
    // middle of its own method.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);

    Scene* newScene = parent ? parent->scene_ : scene_;
    auto& to = parent ? parent->children_ : newScene->roots_;
    to.push_back(std::move(self));
    parent_ = parent;
    if (newScene != scene_) {
        SetSceneRecursive(*this, newScene, [](GameObject& o, Scene* s) { o.scene_ = s; });
    }

    // parent_ already names the new parent here, so the setters convert into its space. Without
    // this step the local values stay and the object may jump in the world.
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        const glm::vec3 parentScale = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        // Divides per axis: world scale 6 under a parent scale of 2 gives 3, and a zero parent
        // axis takes the world value instead of dividing. Written directly, without Changed; the
        // listener hears of the move just below.
        transform_.localScale_ =
            glm::vec3(parentScale.x != 0.0f ? worldScale.x / parentScale.x : worldScale.x,
                      parentScale.y != 0.0f ? worldScale.y / parentScale.y : worldScale.y,
                      parentScale.z != 0.0f ? worldScale.z / parentScale.z : worldScale.z);
    }
    if (TransformListener* listener = world_->transformListener()) {
        listener->OnParentChanged(*this);
    }
    // Comes last, so that steps run by an activity change find the links, scene and placement
    // already final.
    RefreshHierarchy(parent ? parent->activeInHierarchy_ : (scene_ && scene_->live_));
}

}  // namespace engine

#pragma once
// Scene objects and their transforms.
//
// A scene owns its root objects; an object owns its components and its children. Objects
// are created by the world (World::CreateObject, World::Instantiate, scene loads) and
// destroyed by request (World::Destroy), which takes effect for the game at once and
// completes in the frame's destruction phase. Hold other objects through Ref<GameObject>.

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/response_list.h"

namespace engine {

class Scene;
class World;

/// Told of every change to the transforms of one world's objects (World::SetTransformListener),
/// so that a facility keeping its own copy of world placements (the physics world) updates
/// what moved instead of reading every object at every step. Called from inside the setter,
/// after the change; it must not change transforms itself.
class TransformListener {
public:
    virtual ~TransformListener() = default;
    /// `object`'s local position, rotation or scale was set (its descendants moved with it).
    virtual void OnTransformChanged(GameObject& object) = 0;
    /// `object` was moved under another parent, or to the root of its scene.
    virtual void OnParentChanged(GameObject& object) = 0;
};

/// Local placement relative to the parent (or the world, for a root object), and the world
/// placement derived from it. Rotation is a unit quaternion; x sideways, y up, z forward.
class Transform {
public:
    [[nodiscard]] const glm::vec3& localPosition() const { return localPosition_; }
    [[nodiscard]] const glm::quat& localRotation() const { return localRotation_; }
    [[nodiscard]] const glm::vec3& localScale() const { return localScale_; }
    // Setting the value a transform already has changes nothing and tells no one (an idle
    // animation that holds a pose sets it every frame).
    void SetLocalPosition(const glm::vec3& p) {
        if (p == localPosition_) return;
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(const glm::quat& r) {
        if (r == localRotation_) return;
        localRotation_ = r;
        Changed();
    }
    void SetLocalScale(const glm::vec3& s) {
        if (s == localScale_) return;
        localScale_ = s;
        Changed();
    }
    /// Local rotation from Euler angles in degrees (applied z, then x, then y).
    void SetLocalEulerAngles(const glm::vec3& degrees);

    /// World position; setting it keeps the parent and changes the local position.
    [[nodiscard]] glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    [[nodiscard]] glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    /// The world scale, ignoring any shear a rotated parent may add.
    [[nodiscard]] glm::vec3 lossyScale() const;

    [[nodiscard]] glm::mat4 LocalMatrix() const;
    [[nodiscard]] glm::mat4 LocalToWorld() const;
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& local) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    /// The parent's transform, or nullptr for a root object.
    [[nodiscard]] Transform* parent() const;
    [[nodiscard]] GameObject& gameObject() const { return *owner_; }

private:
    friend class GameObject;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    /// Tells the world's transform listener, if there is one.
    void Changed();

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

class GameObject : public Handled {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    /// The object's own active flag.
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active, in a live scene.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Sets the own active flag; deactivating runs the disable steps of the object and its
    /// children (in component order, children after parents) and stops their routines;
    /// activating runs their creation (first time) and enable steps.
    void SetActive(bool active);
    /// Destruction has been requested; the object is readable until the destruction phase.
    [[nodiscard]] bool IsDestroyed() const { return destroyRequested_; }

    /// Scene files mark objects that survive scene loads; see World::LoadScene.
    [[nodiscard]] bool persistent() const { return persistent_; }
    void SetPersistent(bool persistent) { persistent_ = persistent; }

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] GameObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& children() const {
        return children_;
    }
    /// Moves the object under a new parent (nullptr: a root of its scene). With
    /// `worldPositionStays` the world placement is kept and the local one recomputed.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    /// A child by name (direct children only), or nullptr.
    [[nodiscard]] GameObject* FindChild(const std::string& name) const;

    [[nodiscard]] World& world() const { return *world_; }
    [[nodiscard]] Scene* scene() const { return scene_; }

    /// Adds a component constructed from `args`. On a live object its Awake and OnEnable run
    /// inside this call; during a scene load they run with the scene's other objects.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        Component* base = raw;
        base->clone_ = [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
        if constexpr (std::is_copy_assignable_v<T>) {
            base->refill_ = [](Component& into, const Component& from) {
                static_cast<T&>(into) = static_cast<const T&>(from);
            };
        }
        Attach(std::move(component));
        return raw;
    }

    /// The first component of type T (or derived from it), or nullptr.
    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->pendingDelete_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    /// The first component of type T on this object or its descendants (depth first).
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const {
        return components_;
    }

    std::string Describe() const override { return "\"" + name_ + "\""; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class PhysicsSystem;  // keeps physicsNode_

    GameObject(World* world, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void RefreshHierarchy(bool parentActive);

    World* world_;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::uint64_t order_ = 0;  // creation order, for deterministic scene walks
    HandleId copyOf_{};        // the template this object is the top of a copy of
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    bool destroyRequested_ = false;
    bool deleting_ = false;  // collected by the destruction phase or a scene unload
    // The physics system follows this object (it has colliders or a body, or such objects
    // below it), so the moves of all others are dismissed without a lookup.
    bool physicsNode_ = false;
};

/// Maps handles inside an instantiated template to the matching handles of the copy;
/// components call it on every handle they hold (Component::VisitRefs). Handles that point
/// outside the template are left alone.
class RefRemapper {
public:
    template <class T>
    void operator()(Ref<T>& ref) const {
        ref = Ref<T>::FromId(Map(ref.Id()));
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) const {
        for (Ref<T>& r : refs) (*this)(r);
    }
    template <class... A>
    void operator()(ResponseList<A...>& list) const {
        list.RemapTargets([this](HandleId id) { return Map(id); });
    }

    /// Maps `from` to `to` (a later Add of the same `from` wins).
    void Add(HandleId from, HandleId to) {
        entries_.push_back({Key(from), static_cast<std::uint32_t>(entries_.size()), to});
        sorted_ = false;
    }
    [[nodiscard]] HandleId Map(HandleId id) const {
        if (!sorted_) Sort();
        // The last entry with the key: the latest Add.
        const std::uint64_t key = Key(id);
        auto it = std::upper_bound(entries_.begin(), entries_.end(), key,
                                   [](std::uint64_t k, const Entry& e) { return k < e.key; });
        if (it == entries_.begin() || (it - 1)->key != key) return id;
        return (it - 1)->to;
    }
    /// Forgets every mapping and keeps the storage (the world reuses one remapper).
    void Clear() {
        entries_.clear();
        sorted_ = true;
    }

private:
    // A flat list sorted on first use: a copy adds all its handles, then maps them, and the
    // list's storage is kept from one copy to the next.
    struct Entry {
        std::uint64_t key;
        std::uint32_t order;
        HandleId to;
    };
    static std::uint64_t Key(HandleId id) {
        return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
    }
    void Sort() const {
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.order < b.order;
        });
        sorted_ = true;
    }
    mutable std::vector<Entry> entries_;
    mutable bool sorted_ = true;
};

}  // namespace engine

#pragma once
// Colliders: the shapes scene objects have in the physics world.
//
//   auto* box = dog.AddComponent<engine::BoxCollider>();   // solid, 1 m cube
//   box->SetSize({1.2f, 1, 3});
//   dog.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
//
//   auto* gate = bone.AddComponent<engine::SphereCollider>();
//   gate->SetIsTrigger(true);                                // a volume: reports, never pushes
//
// A collider holds one shape in its object's local space. At every physics step it takes its
// object's world position, rotation and scale (lossy scale; see PlaceShape in
// engine/physics/shape.h for how a scale resizes each kind of shape), so moving, turning or
// scaling the object — or any ancestor — moves it. It belongs to the nearest Rigidbody on its
// object or an ancestor, and moves with that body; without one it is static.
//
// A collider is in the physics world while it is enabled on an active object and its
// destruction has not been requested. Enabling it, or activating its object, puts it in at
// once; disabling it, deactivating its object or requesting its destruction takes it out at
// once. Taking it out ends its overlaps silently (no exit) and drops the events of its pairs
// not yet delivered in this step; putting it back inside a volume gives a new entry.
//
// The setters take effect at the next physics step (a trigger turned solid, a box resized),
// whenever they are called, contact callbacks included; setting an unchanged value costs a
// compare, so the dog's box can be resized in every LateUpdate. Queries (engine/physics/
// physics.h) see the new value at once.
//
// Colliders take no frame steps. Which pairs report, and the order of delivery:
// engine/physics/physics_system.h.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/physics/ids.h"
#include "engine/physics/shape.h"
#include "engine/physics/world.h"

namespace engine {

class GameObject;
class PhysicsSystem;
class Rigidbody;
namespace data {
class TypeRegistry;
}
void RegisterPhysicsTypes(data::TypeRegistry& registry);

/// How a collider's surface meets others in solid contacts (engine/physics/world.h).
using physics::PhysicsMaterial;

/// What OnCollisionEnter receives: the other side of a solid contact that began in this step.
/// The pointers stay valid at least until the end of the frame's physics phase.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    GameObject* gameObject = nullptr;  ///< its object
    Rigidbody* rigidbody = nullptr;    ///< the body it belongs to; null for a static collider
    glm::vec3 point{0.0f};             ///< world position of the deepest contact point
    glm::vec3 normal{0.0f};            ///< unit, from the other collider towards this object's
};

/// The base of the three shapes; not added on its own.
class Collider : public Component {
public:
    /// The largest size, radius or height designer data may give a collider, in metres: 100
    /// km, a hundred times our longest level. Larger values (and negative ones) are refused
    /// at load with the file and JSON path. Code may set any size; a world-sized collider
    /// costs the broad phase a list entry, never millions of cells (engine/physics/broadphase.h).
    static constexpr float kMaxSize = 100000.0f;

    Collider() { takesFrameSteps_ = false; }
    /// A copy (Instantiate) keeps the designer fields, never the place in the physics world.
    Collider(const Collider& other);
    Collider& operator=(const Collider&) = delete;  // copies are made anew
    ~Collider() override;

    /// A trigger reports overlaps and never pushes; a solid collider collides. Switching
    /// ends the old kind of contact as if the shapes had parted (a trigger pair sends its exit)
    /// and the new one begins in the next step.
    [[nodiscard]] bool isTrigger() const { return desc_.isTrigger; }
    void SetIsTrigger(bool isTrigger);

    /// 0..31; queries select colliders by a mask of layers (1 << layer). Layers do not filter
    /// contacts. Values outside the range are taken as 0.
    [[nodiscard]] int layer() const { return layer_; }
    void SetLayer(int layer);

    [[nodiscard]] const PhysicsMaterial& material() const { return desc_.material; }
    void SetMaterial(const PhysicsMaterial& material);

    /// The body this collider moves with (its object's or an ancestor's), or null: static, or
    /// not in the physics world.
    [[nodiscard]] Rigidbody* attachedRigidbody() const { return body_; }
    /// True while the collider is in the physics world (see above).
    [[nodiscard]] bool IsInWorld() const { return inWorld_; }
    /// The collider in the physics world; null while it has never been in it.
    [[nodiscard]] physics::ColliderId id() const { return id_; }
    /// World bounds as the physics world has them now (stale until the next step or query
    /// after a move); empty bounds when not in the world.
    [[nodiscard]] physics::Aabb bounds() const;

    /// The shape in the object's local space, before scale.
    [[nodiscard]] virtual physics::ColliderShape Shape() const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;
    void OnDestroy() override;

    /// The subclasses' setters call this after changing the shape.
    void ShapeChanged();

private:
    friend class PhysicsSystem;
    friend void RegisterPhysicsTypes(data::TypeRegistry& registry);

    [[nodiscard]] std::uint32_t LayerBits() const;

    // Designer fields: the trigger flag and the material live in the physics world's own
    // description, with its defaults (the rest of it is filled in on entering the world);
    // the layer is an index here and a mask there.
    physics::ColliderDesc desc_;
    int layer_ = 0;

    // Its place in the physics world (kept by the PhysicsSystem).
    PhysicsSystem* system_ = nullptr;
    physics::ColliderId id_;
    Rigidbody* body_ = nullptr;
    bool inWorld_ = false;
};

/// A box: `center` and full edge lengths `size`, in the object's local space.
class BoxCollider final : public Collider {
public:
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    [[nodiscard]] const glm::vec3& size() const { return size_; }
    void SetCenter(const glm::vec3& center);
    void SetSize(const glm::vec3& size);

    [[nodiscard]] physics::ColliderShape Shape() const override;

private:
    friend void RegisterPhysicsTypes(data::TypeRegistry& registry);
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

/// A sphere: `center` and `radius`, in the object's local space (the largest scale axis
/// scales the radius).
class SphereCollider final : public Collider {
public:
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    [[nodiscard]] float radius() const { return radius_; }
    void SetCenter(const glm::vec3& center);
    void SetRadius(float radius);

    [[nodiscard]] physics::ColliderShape Shape() const override;

private:
    friend void RegisterPhysicsTypes(data::TypeRegistry& registry);
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

/// The local axis a capsule's length runs along.
enum class CapsuleDirection : std::int32_t { X = 0, Y = 1, Z = 2 };

/// A capsule: `height` is its full length, caps included, along `direction`; a capsule
/// shorter than its diameter is a sphere.
class CapsuleCollider final : public Collider {
public:
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    [[nodiscard]] float radius() const { return radius_; }
    [[nodiscard]] float height() const { return height_; }
    [[nodiscard]] CapsuleDirection direction() const { return direction_; }
    void SetCenter(const glm::vec3& center);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(CapsuleDirection direction);

    [[nodiscard]] physics::ColliderShape Shape() const override;

private:
    friend void RegisterPhysicsTypes(data::TypeRegistry& registry);
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace engine

// Designer names of the physics types: the colliders, their material, and rigid bodies.
//
//   {"type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0], "size": [1, 1, 0.3]}
//   {"type": "CapsuleCollider", "radius": 0.3, "height": 2, "direction": "Z", "layer": 2}
//   {"type": "SphereCollider", "radius": 0.5, "material": {"friction": 0.4, "restitution": 0.2}}
//   {"type": "Rigidbody", "isKinematic": true, "mass": 2, "drag": 1, "angularDrag": 1}
//
// Sizes, radii and heights are limited to [0, Collider::kMaxSize].
//
// "Collider.SetEnabled" is the engine's "Component.SetEnabled"; the switches the game flips
// at run time are operations too.

#include "engine/data/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void RegisterPhysicsTypes(data::TypeRegistry& r) {
    r.Struct<PhysicsMaterial>("PhysicsMaterial")
        .Field("friction", &PhysicsMaterial::friction)
        .Field("restitution", &PhysicsMaterial::restitution);
    r.Enum<CapsuleDirection>(
        "CapsuleDirection",
        {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});

    r.Component<Collider>("Collider")
        .Field("isTrigger", &Collider::desc_, &physics::ColliderDesc::isTrigger)
        .Field("layer", &Collider::layer_)
        .Field("material", &Collider::desc_, &physics::ColliderDesc::material)
        .Operation("SetIsTrigger", &Collider::SetIsTrigger);
    r.Component<BoxCollider>("BoxCollider")
        .Inherits<Collider>()
        .Field("center", &BoxCollider::center_)
        .Field("size", &BoxCollider::size_, data::FieldLimit::Range(0, Collider::kMaxSize));
    r.Component<SphereCollider>("SphereCollider")
        .Inherits<Collider>()
        .Field("center", &SphereCollider::center_)
        .Field("radius", &SphereCollider::radius_, data::FieldLimit::Range(0, Collider::kMaxSize));
    r.Component<CapsuleCollider>("CapsuleCollider")
        .Inherits<Collider>()
        .Field("center", &CapsuleCollider::center_)
        .Field("radius", &CapsuleCollider::radius_, data::FieldLimit::Range(0, Collider::kMaxSize))
        .Field("height", &CapsuleCollider::height_, data::FieldLimit::Range(0, Collider::kMaxSize))
        .Field("direction", &CapsuleCollider::direction_);

    r.Component<Rigidbody>("Rigidbody")
        .Field("isKinematic", &Rigidbody::desc_, &physics::BodyDesc::isKinematic)
        .Field("mass", &Rigidbody::desc_, &physics::BodyDesc::mass)
        .Field("useGravity", &Rigidbody::desc_, &physics::BodyDesc::useGravity)
        .Field("velocity", &Rigidbody::desc_, &physics::BodyDesc::velocity)
        .Field("angularVelocity", &Rigidbody::desc_, &physics::BodyDesc::angularVelocity)
        .Field("drag", &Rigidbody::desc_, &physics::BodyDesc::linearDamping)
        .Field("angularDrag", &Rigidbody::desc_, &physics::BodyDesc::angularDamping)
        .Operation("SetIsKinematic", &Rigidbody::SetIsKinematic)
        .Operation("SetUseGravity", &Rigidbody::SetUseGravity)
        .Operation("WakeUp", &Rigidbody::WakeUp);
}

}  // namespace engine

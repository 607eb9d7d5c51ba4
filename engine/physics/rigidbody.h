#pragma once
// Rigid bodies: what makes colliders move in the physics world.
//
//   auto* body = ball.AddComponent<engine::Rigidbody>();
//   body->SetIsKinematic(true);                         // moved by its transform until hit
//   ...
//   body->SetIsKinematic(false);                        // now the world moves it
//   body->AddForce({15, 0, 0}, engine::ForceMode::Impulse);
//
// A body gathers the colliders on its object and on descendants that have no nearer body of
// their own. Mass, centre of mass and inertia come from its solid colliders (uniform
// density); with none it is a 1 m cube of its mass.
//
// Kinematic bodies are moved by their transforms: the world derives their velocity from how
// far they moved since the last step (to push dynamic bodies and to sweep fast movers through
// thin triggers), and nothing pushes them. Dynamic bodies are moved by the world: after each
// step the pose of every one that moved is written to its object's transform (world position
// and rotation; the scale is left alone). Setting a dynamic body's transform, or an
// ancestor's, teleports it (its velocity is kept). A body nested under a dynamic body does
// not follow the outer one's simulated moves; the game never nests them.
//
// Switching kinematic and dynamic takes effect at the next physics step. Forces, impulses and
// torques are applied at the start of the next step at which the body is dynamic, so an
// impulse added in the same callback that makes a kinematic body dynamic is kept. A body
// that leaves the physics world forgets them.
//
// A Rigidbody is in the physics world while it is enabled on an active object and its
// destruction has not been requested (as colliders are). Out of it, its colliders belong to
// the next body up the hierarchy, or become static; its velocity is kept in its fields and
// given back when it returns.
//
// Rigid bodies take no frame steps.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/physics/ids.h"
#include "engine/physics/world.h"

namespace engine {

class PhysicsSystem;
namespace data {
class TypeRegistry;
}
void RegisterPhysicsTypes(data::TypeRegistry& registry);

/// How AddForce and AddTorque read their argument.
enum class ForceMode : std::int32_t {
    Force,    ///< N (N·m for a torque), pushing for one physics step: impulse = force · step
    Impulse,  ///< N·s (N·m·s): an instant change of momentum
};

class Rigidbody final : public Component {
public:
    Rigidbody() { takesFrameSteps_ = false; }
    /// A copy (Instantiate) keeps the fields, never the place in the physics world.
    Rigidbody(const Rigidbody& other);
    Rigidbody& operator=(const Rigidbody&) = delete;  // copies are made anew
    ~Rigidbody() override;

    [[nodiscard]] bool isKinematic() const { return desc_.isKinematic; }
    void SetIsKinematic(bool isKinematic);
    /// kg; values <= 0 are taken as 1.
    [[nodiscard]] float mass() const { return desc_.mass; }
    void SetMass(float mass);
    [[nodiscard]] bool useGravity() const { return desc_.useGravity; }
    void SetUseGravity(bool useGravity);
    /// Linear damping in 1/s: each step v *= 1 / (1 + step · drag).
    [[nodiscard]] float drag() const { return desc_.linearDamping; }
    void SetDrag(float drag);
    /// The same for the spin.
    [[nodiscard]] float angularDrag() const { return desc_.angularDamping; }
    void SetAngularDrag(float angularDrag);

    /// m/s of the centre of mass. Dynamic: as simulated; kinematic: of its last scripted move.
    /// Setting it wakes a dynamic body.
    [[nodiscard]] glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    /// rad/s about world axes.
    [[nodiscard]] glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& angularVelocity);

    /// At the centre of mass. Ignored while the body is not in the physics world.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// About the centre of mass, world axes. Ignored while the body is not in the world.
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// A dynamic body that has been still for a while sleeps until something disturbs it.
    [[nodiscard]] bool IsSleeping() const;
    void WakeUp();

    /// True while the body is in the physics world.
    [[nodiscard]] bool IsInWorld() const { return !id_.IsNull(); }
    /// The body in the physics world; null while it is not in it.
    [[nodiscard]] physics::BodyId id() const { return id_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    friend class PhysicsSystem;
    friend void RegisterPhysicsTypes(data::TypeRegistry& registry);

    // Designer fields, in the physics world's own description with its defaults (velocity
    // and angularVelocity are the starting values; the pose and user are filled in on
    // entering the world).
    physics::BodyDesc desc_;

    // Its place in the physics world (kept by the PhysicsSystem).
    PhysicsSystem* system_ = nullptr;
    physics::BodyId id_;
    glm::vec3 writtenPosition_{0.0f};  // the pose last pushed to or written from the world
    glm::quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine

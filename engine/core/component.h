#pragma once
// Components: the behaviour attached to scene objects.
//
// The world calls a component's steps in the frame order documented in world.h:
//   Awake       creation step: when the component is created (at scene load, in
//               Instantiate, or when its object first becomes active)
//   OnEnable    after Awake, and whenever the component or its object becomes enabled again
//   Start       first-frame step: in the start phase of the frame after the one in which the
//               component was created, or of the first frame in which it is enabled
//   FixedUpdate every physics step, before the simulation
//   Update      per-frame step
//   LateUpdate  late per-frame step, after tweens and animation
//   OnDisable   when the component or its object stops being enabled, and before OnDestroy
//   OnDestroy   in the destruction phase after Destroy was requested (only if Awake ran)
// None of them runs once destruction has been requested, except OnDisable and OnDestroy in
// the destruction phase. An exception escaping a step is logged and the frame goes on.
//
// Contacts of the object's colliders arrive after each physics step, in the physics phase
// (engine/physics/physics_system.h tells the order): OnTriggerEnter, OnTriggerStay,
// OnTriggerExit and OnCollisionEnter. Like every other hook they reach only components that
// are enabled, on an active object, and not being destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class RefRemapper;
class Collider;
struct Collision;

class Component : public Handled {
public:
    Component() = default;
    /// A copy (Instantiate) keeps the designer-set state, the enabled flag and whether it takes
    /// per-frame steps, never the identity, the owner or the lifecycle progress.
    Component(const Component& other)
        : Handled(other), takesFrameSteps_(other.takesFrameSteps_), enabled_(other.enabled_) {}
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    /// The component's own enabled flag.
    [[nodiscard]] bool enabled() const { return enabled_; }
    /// Sets the enabled flag; runs OnEnable or OnDisable when that changes whether it runs.
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, created and not being destroyed.
    [[nodiscard]] bool isActiveAndEnabled() const { return live_ && !destroyRequested_; }
    /// Destruction has been requested (the component is readable until the destruction phase).
    [[nodiscard]] bool IsDestroyed() const { return destroyRequested_; }

    /// Starts a timed routine on this component; its first step runs now. On an inactive
    /// object it logs an error and starts nothing; once destruction was requested it silently
    /// starts nothing.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops every routine started on this component.
    void StopAllRoutines();

    /// The type's name for logs: the C++ class name without namespaces.
    virtual std::string TypeName() const;
    std::string Describe() const override;

    /// Lists every handle this component holds so that Instantiate can point references into
    /// the copy. Fields registered with the designer-data registry are visited without this;
    /// override it for handles the registry does not know. Visiting a handle twice is harmless.
    virtual void VisitRefs(RefRemapper& remap) { (void)remap; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Engine components that live in another system (colliders, tweens) leave it here, at
    /// the moment destruction is requested.
    virtual void OnDestroyRequested() {}

    /// `other` began to overlap a trigger of this object, or a collider of this object began
    /// to overlap the trigger `other`. Followed by OnTriggerStay in the same step.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    /// Once per physics step while the overlap lasts, its first step included.
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    /// In the first step without the overlap. Not sent when the overlap ends because a
    /// collider was disabled, deactivated or destroyed.
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    /// A solid contact of one of this object's colliders began; `collision` describes the
    /// other side and is valid during the call only.
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }

    /// Engine components that never need FixedUpdate, Update or LateUpdate (renderers,
    /// colliders, lights) clear this in their constructor, so the per-frame loops skip them.
    bool takesFrameSteps_ = true;

    /// Assignment refills a recycled copy from its original (World::Instantiate reuses the
    /// objects of destroyed copies of a template): like the copy, it takes the designer-set
    /// state and the enabled flag, never the identity, the owner or the lifecycle progress.
    /// A component type whose copy assignment does what its copy constructor does is
    /// refilled that way; a type whose copy constructor does more either writes a matching
    /// assignment or deletes it, and its copies are then made anew each time.
    Component& operator=(const Component& other) {
        takesFrameSteps_ = other.takesFrameSteps_;
        enabled_ = other.enabled_;
        return *this;
    }

private:
    friend class World;
    friend class GameObject;
    friend class PhysicsSystem;  // delivers the contact hooks

    using CloneFn = std::unique_ptr<Component> (*)(const Component&);
    using RefillFn = void (*)(Component& into, const Component& from);

    GameObject* owner_ = nullptr;
    CloneFn clone_ = nullptr;
    RefillFn refill_ = nullptr;  // null: the type cannot be refilled in place
    std::uint64_t createdFrame_ = 0;
    bool enabled_ = true;
    bool registered_ = false;  // in the world's update list
    bool awoken_ = false;      // Awake has run
    bool live_ = false;        // OnEnable delivered without a matching OnDisable
    bool started_ = false;     // Start has run
    bool destroyRequested_ = false;
    bool pendingDelete_ = false;
    // Places in the world's component list and per-frame list (kNoSlot: not in it).
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    std::uint32_t componentSlot_ = kNoSlot;
    std::uint32_t frameSlot_ = kNoSlot;
};

namespace detail {
/// Visits the handles held in a component's registered fields (Instantiate calls it on every
/// copied component before the component's own VisitRefs). The designer-data registry installs
/// it when it is first used; the engine core knows nothing of registered fields.
using RegisteredRefVisitor = void (*)(Component& component, RefRemapper& remap);
void SetRegisteredRefVisitor(RegisteredRefVisitor visitor);
void VisitRegisteredRefs(Component& component, RefRemapper& remap);
}  // namespace detail

}  // namespace engine

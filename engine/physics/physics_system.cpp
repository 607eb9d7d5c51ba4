#include "engine/physics/physics_system.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

std::uint64_t UserOf(Collider& collider) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&collider));
}

Collider& ColliderOf(std::uint64_t user) {
    return *reinterpret_cast<Collider*>(static_cast<std::uintptr_t>(user));
}

std::uint64_t UserOf(Rigidbody& body) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&body));
}

Rigidbody& RigidbodyOf(std::uint64_t user) {
    return *reinterpret_cast<Rigidbody*>(static_cast<std::uintptr_t>(user));
}

}  // namespace

PhysicsSystem& PhysicsSystem::Of(World& world) {
    return world.System<PhysicsSystem>();
}

PhysicsSystem::PhysicsSystem(World& world, const physics::WorldSettings& settings)
    : WorldSystem({FramePhase::Physics}), world_(world), physics_(settings) {
    world_.SetTransformListener(this);
}

// The world deletes its objects before its systems, so every component has left by now.
PhysicsSystem::~PhysicsSystem() {
    if (world_.transformListener() == this) world_.SetTransformListener(nullptr);
}

// --- Components come and go -------------------------------------------------------------

void PhysicsSystem::Enter(Collider& c) {
    if (c.inWorld_) return;
    c.system_ = this;
    GameObject& object = c.gameObject();
    Node& node = Track(object);
    node.colliders.push_back(&c);
    c.inWorld_ = true;
    Rigidbody* body = FindBody(object);
    c.body_ = body;
    const physics::BodyId bodyId = body != nullptr ? body->id_ : physics::BodyId{};
    const Placement p = PlacementOf(object.transform());
    const glm::vec3 position(p.matrix[3]);
    if (!physics_.IsValid(c.id_)) {
        physics::ColliderDesc d = c.desc_;
        d.shape = c.Shape();
        d.user = UserOf(c);
        d.body = bodyId;
        d.layers = c.LayerBits();
        d.position = position;
        d.rotation = p.rotation;
        d.scale = p.scale;
        c.id_ = physics_.CreateCollider(d);
        return;
    }
    // Back after being disabled: the same collider (so it keeps its place in the order of
    // delivery), brought up to date while it is still out of the step.
    physics_.SetColliderShape(c.id_, c.Shape());
    physics_.SetTrigger(c.id_, c.desc_.isTrigger);
    physics_.SetLayers(c.id_, c.LayerBits());
    physics_.SetMaterial(c.id_, c.desc_.material.friction, c.desc_.material.restitution);
    physics_.SetColliderPose(c.id_, position, p.rotation, p.scale);
    physics_.SetColliderBody(c.id_, bodyId);
    physics_.SetEnabled(c.id_, true);
}

void PhysicsSystem::Leave(Collider& c, bool remove) {
    if (c.inWorld_) {
        c.inWorld_ = false;
        GameObject& object = c.gameObject();
        auto it = nodes_.find(&object);
        if (it != nodes_.end()) {
            auto& list = it->second.colliders;
            list.erase(std::find(list.begin(), list.end(), &c));
            Untrack(object);
        }
        // Disabled, not removed: it keeps its creation order for when it comes back.
        physics_.SetEnabled(c.id_, false);
    }
    c.body_ = nullptr;
    if (remove && !c.id_.IsNull()) {
        physics_.RemoveCollider(c.id_);
        c.id_ = {};
    }
}

void PhysicsSystem::Enter(Rigidbody& b) {
    if (b.IsInWorld()) return;
    b.system_ = this;
    GameObject& object = b.gameObject();
    const Placement p = PlacementOf(object.transform());
    physics::BodyDesc d = b.desc_;
    d.position = glm::vec3(p.matrix[3]);
    d.rotation = p.rotation;
    d.user = UserOf(b);
    b.id_ = physics_.CreateBody(d);
    b.writtenPosition_ = d.position;
    b.writtenRotation_ = d.rotation;
    Node& node = Track(object);
    node.body = &b;
    Reattach(object);  // its colliders, and those below without a nearer body, are its own
}

void PhysicsSystem::Leave(Rigidbody& b) {
    if (!b.IsInWorld()) return;
    // What it was doing is kept for when it comes back.
    if (!physics_.IsKinematic(b.id_)) {
        b.desc_.velocity = physics_.GetVelocity(b.id_);
        b.desc_.angularVelocity = physics_.GetAngularVelocity(b.id_);
    }
    physics_.RemoveBody(b.id_);  // its colliders become static...
    b.id_ = {};
    GameObject& object = b.gameObject();
    auto it = nodes_.find(&object);
    if (it == nodes_.end()) return;
    it->second.body = nullptr;
    Reattach(object);  // ...or go to the next body up
    Untrack(object);
}

// --- Which objects matter ------------------------------------------------------------------

PhysicsSystem::Node& PhysicsSystem::Track(GameObject& object) {
    AddCount(&object, 1);
    return nodes_.find(&object)->second;
}

void PhysicsSystem::Untrack(GameObject& object) {
    AddCount(&object, -1);
}

void PhysicsSystem::AddCount(GameObject* from, std::int64_t delta) {
    // Up the chain of parents the counts were added to (which is the live hierarchy: every
    // re-parenting is reported and moves the counts at once).
    for (GameObject* p = from; p != nullptr;) {
        auto it = nodes_.find(p);
        if (it == nodes_.end()) {
            if (delta < 0) return;  // cannot happen: every count was added first
            Node fresh;
            fresh.parent = p->parent();
            it = nodes_.emplace(p, std::move(fresh)).first;
            p->physicsNode_ = true;
        }
        Node& node = it->second;
        node.count = static_cast<std::uint32_t>(static_cast<std::int64_t>(node.count) + delta);
        GameObject* next = node.parent;
        if (node.count == 0) {
            nodes_.erase(it);
            p->physicsNode_ = false;
        }
        p = next;
    }
}

Rigidbody* PhysicsSystem::FindBody(const GameObject& object) const {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        auto it = nodes_.find(o);
        if (it == nodes_.end()) return nullptr;  // no node: nothing in the world up here
        if (it->second.body != nullptr) return it->second.body;
    }
    return nullptr;
}

void PhysicsSystem::Reattach(GameObject& object) {
    auto it = nodes_.find(&object);
    if (it == nodes_.end()) return;
    for (Collider* c : it->second.colliders) {
        Rigidbody* body = FindBody(object);
        if (body == c->body_) continue;
        c->body_ = body;
        physics_.SetColliderBody(c->id_, body != nullptr ? body->id_ : physics::BodyId{});
    }
    for (const auto& child : object.children()) {
        if (nodes_.count(child.get()) != 0) Reattach(*child);
    }
}

// --- Transforms --------------------------------------------------------------------------------

void PhysicsSystem::OnTransformChanged(GameObject& object) {
    if (writingBack_ || !object.physicsNode_) return;
    auto it = nodes_.find(&object);
    if (it == nodes_.end() || it->second.queued == sync_) return;
    it->second.queued = sync_;
    queue_.emplace_back(&object);
}

void PhysicsSystem::OnParentChanged(GameObject& object) {
    auto it = nodes_.find(&object);
    if (it == nodes_.end()) return;
    Node& node = it->second;
    GameObject* parent = object.parent();
    if (node.parent != parent) {
        const std::int64_t count = node.count;
        GameObject* old = node.parent;
        node.parent = parent;
        AddCount(old, -count);
        AddCount(parent, count);
    }
    Reattach(object);  // a new parent may bring another body, or none
    if (node.queued != sync_) {
        node.queued = sync_;
        queue_.emplace_back(&object);
    }
}

PhysicsSystem::Placement PhysicsSystem::PlacementOf(const Transform& t) {
    return {t.LocalToWorld(), t.rotation(), t.lossyScale()};
}

PhysicsSystem::Placement PhysicsSystem::ChildPlacement(const Placement& parent,
                                                       const Transform& child) {
    // The same arithmetic as Transform's own world accessors, one level at a time.
    return {parent.matrix * child.LocalMatrix(), parent.rotation * child.localRotation(),
            parent.scale * child.localScale()};
}

void PhysicsSystem::Push(GameObject& object, Node& node, const Placement& p) {
    const glm::vec3 position(p.matrix[3]);
    if (node.body != nullptr) {
        Rigidbody& b = *node.body;
        physics_.SetBodyPose(b.id_, position, p.rotation);
        b.writtenPosition_ = position;
        b.writtenRotation_ = p.rotation;
    }
    for (Collider* c : node.colliders)
        physics_.SetColliderPose(c->id_, position, p.rotation, p.scale);
    for (const auto& child : object.children()) {
        auto it = nodes_.find(child.get());
        if (it != nodes_.end()) Push(*child, it->second, ChildPlacement(p, child->transform()));
    }
}

void PhysicsSystem::SyncTransforms() {
    // An object queued with one of its ancestors is pushed twice; the second push is a compare.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        GameObject* object = queue_[i].Get();
        if (object == nullptr) continue;
        auto it = nodes_.find(object);
        if (it == nodes_.end()) continue;
        Push(*object, it->second, PlacementOf(object->transform()));
    }
    queue_.clear();
    ++sync_;
}

// --- The step ------------------------------------------------------------------------------

void PhysicsSystem::OnFixedStep(World& world, double dt) {
    (void)world;
    SyncTransforms();
    physics_.Step(static_cast<float>(dt));
    WriteBack();
    Dispatch();
}

void PhysicsSystem::WriteBack() {
    // The world moved these itself: writing its poses into the transforms must not come back
    // as moves to push (that would teleport them, and keep them from ever sleeping). Only the
    // bodies awake in the step can have moved; they come in the order they entered the world.
    writingBack_ = true;
    for (const physics::BodyId id : physics_.MovedBodies()) {
        Rigidbody& b = RigidbodyOf(physics_.GetUser(id));
        const physics::BodyPose pose = physics_.GetBodyPose(id);
        if (pose.position == b.writtenPosition_ && pose.rotation == b.writtenRotation_) continue;
        b.writtenPosition_ = pose.position;
        b.writtenRotation_ = pose.rotation;
        Transform& t = b.transform();
        t.SetPosition(pose.position);
        t.SetRotation(pose.rotation);
    }
    writingBack_ = false;
}

void PhysicsSystem::Dispatch() {
    // The events stay put until the next step, whatever the callbacks create or remove.
    const std::span<const physics::ContactEvent> events = physics_.Events();
    for (const physics::ContactEvent& e : events) {
        if (!physics_.IsCurrent(e.first, e.firstEpoch) ||
            !physics_.IsCurrent(e.second, e.secondEpoch)) {
            continue;
        }
        Collider& first = ColliderOf(e.firstUser);
        Collider& second = ColliderOf(e.secondUser);
        // Both sides are described as they are when delivery begins.
        Collision ofSecond{&second, &second.gameObject(), second.body_, e.point, -e.normal};
        Collision ofFirst{&first, &first.gameObject(), first.body_, e.point, e.normal};
        auto deliver = [this, &e](Collider& self, Collider& other, const Collision& collision) {
            GameObject& object = self.gameObject();
            const auto& components = object.components();
            // Components added by a callback are not part of this event.
            const std::size_t count = components.size();
            for (std::size_t i = 0; i < count; ++i) {
                Component* c = components[i].get();
                if (!c->isActiveAndEnabled()) continue;
                switch (e.kind) {
                    case physics::ContactKind::TriggerEnter:
                        world_.Guard(*c, "OnTriggerEnter",
                                     [c, &other] { c->OnTriggerEnter(other); });
                        break;
                    case physics::ContactKind::TriggerStay:
                        world_.Guard(*c, "OnTriggerStay", [c, &other] { c->OnTriggerStay(other); });
                        break;
                    case physics::ContactKind::TriggerExit:
                        world_.Guard(*c, "OnTriggerExit", [c, &other] { c->OnTriggerExit(other); });
                        break;
                    case physics::ContactKind::CollisionBegin:
                        world_.Guard(*c, "OnCollisionEnter",
                                     [c, &collision] { c->OnCollisionEnter(collision); });
                        break;
                }
            }
        };
        deliver(first, second, ofSecond);
        deliver(second, first, ofFirst);
    }
}

}  // namespace engine

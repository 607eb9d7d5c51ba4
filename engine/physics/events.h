#pragma once

#include "engine/physics/ids.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace engine::physics {

// Contact events. A step collects them into one array, already in delivery order; the caller
// reads them after the step (PhysicsWorld::Events) and hands them out, so a callback may
// remove, disable or create colliders without disturbing the simulation.
//
// Which pairs report:
// - trigger pairs: at least one collider is a trigger and at least one has a body (kinematic
//   or dynamic). In the step their overlap starts: TriggerEnter then TriggerStay; in every
//   later step it lasts: TriggerStay; in the first step without it: TriggerExit. A contact
//   lasting n steps gives one enter, n stays and one exit.
// - solid pairs: two solid colliders, at least one on a dynamic body. CollisionBegin once
//   per contact, in the step in which the shapes come within WorldSettings::contactOffset:
//   judged when the step starts (kinematic and static colliders already at their new poses)
//   from the gap between them less the distance the dynamic bodies close within the step.
//   A contact ends, silently, in the first step that finds them apart; a ball bouncing on the
//   ground therefore begins again at every landing.
//
// Order: pairs in the order their overlap began (earlier steps first; pairs that began in the
// same step by the creation order of `first`, then of `second`); one pair's enter, stay and
// exit in that order. `first` is the side to deliver to first: the trigger of a trigger pair
// (the older collider when both are triggers), the older collider of a solid pair.
//
// Events carry handles, which may be stale by the time they are read, and each side's enable
// epoch as it was during the step. Before starting to deliver an event, check
// PhysicsWorld::IsCurrent for both sides: a collider removed, disabled or re-enabled by an
// earlier callback fails it, and that event is dropped. Once delivery of an event has begun,
// finish it on both sides whatever the callbacks do.

enum class ContactKind : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionBegin };

struct ContactEvent {
    ContactKind kind = ContactKind::TriggerStay;
    ColliderId first;
    ColliderId second;
    std::uint32_t firstEpoch = 0;
    std::uint32_t secondEpoch = 0;
    std::uint64_t firstUser = 0;  ///< the colliders' user values, so no lookup is needed
    std::uint64_t secondUser = 0;
    glm::vec3 point{0.0f};   ///< CollisionBegin: the deepest contact point, world space
    glm::vec3 normal{0.0f};  ///< CollisionBegin: unit, pointing from `first` into `second`
};

}  // namespace engine::physics

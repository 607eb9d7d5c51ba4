/*
 * Start takes the body's z scale once; after that, every late update measures two reference points
 * and fits the collider, butt and head to them. The stages share their results through the scene:
 * the box size written by the first is read back by the last. DogGrowth touches only the body's
 * scale, and the rest follows once the points have moved.
 */
#include "game/body/dog_parts.h"

#include <glm/glm.hpp>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/hazards/damage_settings.h"

// Without a body, startScaleZ keeps the value it already had.
void DogParts::Start() {
    if (engine::GameObject* body = _dogBody.Get()) startScaleZ = body->transform().localScale().z;
}

void DogParts::LateUpdate() {
    // The first missing piece ends the step: each stage needs what the one before it placed.
    if (!_dogCollider) return;
    // Returns nothing when the points are missing; PositionAlignment makes the same test and ends
    // the step.
    SetColliderLength();
    if (!PositionAlignment()) return;
    ColliderToBody();
}

// May fill one pointer and still return false, so use them only after true.
bool DogParts::Points(engine::GameObject*& rear, engine::GameObject*& front) const {
    if (partPositions.size() < 2) return false;
    rear = partPositions[0].Get();
    front = partPositions[1].Get();
    return rear && front;
}

void DogParts::SetColliderLength() {
    engine::BoxCollider* box = _dogCollider.Get();
    engine::GameObject* rear = nullptr;
    engine::GameObject* front = nullptr;
    if (!box || !Points(rear, front)) return;
    glm::vec3 size = box->size();
    // Rear at z 1 and front at z 5 give a length of 4.
    size.z = front->transform().position().z - rear->transform().position().z;
    box->SetSize(size);
}

// The butt is moved before the head is looked up, so a missing head still leaves the butt placed.
bool DogParts::PositionAlignment() {
    engine::GameObject* rear = nullptr;
    engine::GameObject* front = nullptr;
    if (!Points(rear, front)) return false;
    engine::GameObject* butt = dogButt.Get();
    if (!butt) return false;
    const glm::vec3 r = rear->transform().position();
    butt->transform().SetPosition({r.x, r.y, r.z - offsetBackward});
    engine::GameObject* head = dogHead.Get();
    if (!head) return false;
    const glm::vec3 f = front->transform().position();
    head->transform().SetPosition({f.x, f.y + offsetForwardY, f.z + offsetForward});
    return true;
}

// Checks nothing itself: call it only after _dogCollider was tested and PositionAlignment returned
// true.
void DogParts::ColliderToBody() {
    engine::BoxCollider* box = _dogCollider.Get();
    engine::GameObject* rear = partPositions[0].Get();
    const glm::vec3 r = rear->transform().position();
    box->gameObject().transform().SetPosition(
        {r.x, r.y + colliderOffset, r.z + box->size().z * 0.5f});
}

void DogParts::DogGrowth() {
    engine::GameObject* body = _dogBody.Get();
    const DamageSettings* ds = _ds.Get();
    if (!body || !ds) return;
    // An absolute target: start 1 with 3 bones gives 4, however far an earlier growth has come.
    const float target = startScaleZ + static_cast<float>(ds->boneCount);
    // The completion may outlive this component (the tween belongs to the body).
    engine::TweenSystem::Of(world())
        .LocalScaleAxis(*body, 2, target, 0.1f)
        .OnComplete([self = engine::Ref<DogParts>(this)] {
            if (DogParts* parts = self.Get(); parts && !parts->IsDestroyed()) {
                parts->SetColliderLength();
            }
        });
}

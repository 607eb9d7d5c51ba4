#pragma once
// DogParts: keeps the rest of the dog in step with the length of its stretchable body.
//
// The body's length is its local z scale: start length plus one unit per bone carried. Two
// reference points ride on the body (children of it, so they part as it stretches; a
// position constraint gives them the rigs' x). Late in every frame — after steering, after
// the body's tweens and the constraints have been applied — DogParts reads the two points
// and, in this order:
//   1. SetColliderLength: the box collider's size z = front.z - rear.z (x and y kept);
//   2. PositionAlignment: the butt goes to (rear.x, rear.y, rear.z - offsetBackward) and the
//      head to (front.x, front.y + offsetForwardY, front.z + offsetForward); positions only,
//      never rotations or scales, so the body's stretch never stretches them;
//   3. ColliderToBody: the collider's object goes to (rear.x, rear.y + colliderOffset,
//      rear.z + size z / 2), the middle of the body; its centre offset is left alone.
// With the points 4 apart and colliderOffset 0.5, the box is 4 long and sits 2 ahead of and
// 0.5 above the rear point.
//
// DogGrowth lengthens the body after a bone: a 0.1 s tween of its z scale (the tween
// facility's default ease) to startScaleZ + boneCount, the count read when it starts, then
// one SetColliderLength. Nothing stops a growth or shrink already under way; while two
// scale tweens run, the later one's value stands.
//
// A missing piece (fewer than two points, no head, butt, body, collider or DamageSettings)
// stops the late step at that piece each frame, and a growth without body or count does not
// start. The late step allocates nothing.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

class DamageSettings;

class DogParts : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// Placed ahead of the front point.
    engine::Ref<engine::GameObject> dogHead;
    /// Placed behind the rear point.
    engine::Ref<engine::GameObject> dogButt;
    /// The stretchable body; its local z scale is the dog's length.
    engine::Ref<engine::GameObject> _dogBody;
    /// The dog's box collider, sized and placed every late frame.
    engine::Ref<engine::BoxCollider> _dogCollider;
    /// [0] the rear reference point, [1] the front one (ahead of [0] in z).
    std::vector<engine::Ref<engine::GameObject>> partPositions;
    /// World units the head sits ahead (+z) of the front point.
    float offsetForward = 0.0f;
    /// World units the butt sits behind (-z) the rear point.
    float offsetBackward = 0.0f;
    /// World units the head sits above (+y) the front point.
    float offsetForwardY = 0.0f;
    /// World units the collider's object sits above (+y) the rear point.
    float colliderOffset = 0.0f;
    /// Source of the bone count.
    engine::Ref<DamageSettings> _ds;
    /// The body's local z scale before the first frame: its rest length for the level. Taken
    /// from the body in the first-frame step; a designer value is replaced.
    float startScaleZ = 0.0f;

    // --- Operations --------------------------------------------------------------------

    /// Starts the growth to startScaleZ + boneCount over 0.1 s. Call it after the count has
    /// been raised, so the target includes the new bone.
    void DogGrowth();
    /// One collider-length step: size z = front.z - rear.z. Also run every late frame and at
    /// the end of every growth.
    void SetColliderLength();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    /// Both points, or false when fewer than two are there.
    bool Points(engine::GameObject*& rear, engine::GameObject*& front) const;
    bool PositionAlignment();
    void ColliderToBody();
};

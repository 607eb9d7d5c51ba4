#pragma once
// DamageSettings: the number of bones the dog carries, and what hits do to it. It sits on
// the dog's body, whose local z scale is the dog's length (start length + boneCount).
//
//   CollectBoneCount  +1 bone (the body's growth is DogParts' job, started after this)
//   LoseScale         an obstacle: with no bone carried the run is lost at once (death
//                     splash, the follow camera lets go, state Lose, the lose event, the
//                     player switched off); otherwise the body shrinks by boneCount over
//                     0.5 s and the count drops to 0 when the shrink ends
//   LoseScalePoop     a dropping: with at least one bone the body shrinks by one unit over
//                     0.1 s and the count drops by one when it ends; never loses the run
//   SpawnBones        two bones thrown out sideways (not once the run is lost)
//
// The count tests are made at the hit; the counts change when the shrinks end. Before a
// shrink starts, every scale tween still running on the body (a growth, an earlier shrink)
// is brought to its end, so every shrink starts from the resting length of the count it
// then finds and no two scale tweens of the body fight. After that a dropping re-reads the
// count: if an earlier shrink has just taken the last bone, it shrinks nothing, so neither
// the body nor the count ever goes below its start.

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "template/core/quor_mono.h"

class EndBehaviours;
class ParticleManager;

class DamageSettings : public QuorMono {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// Bones carried now; the body's resting length is its start length plus this.
    std::int32_t boneCount = 0;
    /// The thrown bone's template: a dynamic rigid body, tag "DroppableBone".
    engine::Ref<engine::GameObject> _bone;
    /// The body's collider; held for the designer, read by nothing here.
    engine::Ref<engine::BoxCollider> _dogCollider;
    /// The player's root, switched off when the run is lost.
    engine::Ref<engine::GameObject> _player;
    /// Parent of the thrown bones.
    engine::Ref<engine::GameObject> _trashSystem;
    /// For the death splash.
    engine::Ref<ParticleManager> _pm;
    /// Its follow camera lets go of the dog when the run is lost.
    engine::Ref<EndBehaviours> _eb;

    // --- Operations --------------------------------------------------------------------

    /// One more bone; returns the count before, as a float (callers may ignore it).
    float CollectBoneCount();
    /// Throws a bone to the left, then one to the right, unless the state is Lose.
    void SpawnBones();
    /// One bone, 2 above the body, with an impulse (-10, 2, 2 or 3); gone after 4 s.
    void SpawnBoneLeft();
    /// The same with +10 sideways.
    void SpawnBoneRight();
    /// Obstacle damage; loses the run when no bone is carried.
    void LoseScale();
    /// Dropping damage; one unit of shrink when a bone is carried.
    void LoseScalePoop();

private:
    void SpawnBone(float sideways);
    /// Brings the body's running scale tweens to their end (their completions run now).
    void SettleBody();
    /// State Lose, count 0, the "lose" sting, the lose event, the player switched off.
    void CallLose();
};
